/*
 * Makes, links and frees the nodes of a game tree held in a NodePool. Links are stored as signed
 * slot distances from the node that holds them, with 0 meaning no link, so moving a node
 * (relocate) means rewriting its own links and the ones that point at it. addChildren makes
 * children as one run of adjacent slots, while setChild keeps a single child in whatever slot it
 * has. Subtrees leave either at once (release, releaseChildren) or through the discard list, which
 * reuses each waiting node's parent_ field as its link and which reclaim empties bit by bit.
 */
#include "GameTree.h"

#include <algorithm>
#include <array>
#include <new>
#include <stdexcept>

// Pool slots are raw memory, and the pointer arithmetic over runs (run + i) needs each node to
// fill exactly one slot.
static_assert(sizeof(Node) == NodePool::kSlotBytes, "a node fills one pool slot");
static_assert(alignof(Node) <= NodePool::kSlotAlign, "pool slots are aligned for nodes");

namespace {

// The link from one node to another: their distance in slots.
std::int32_t offset(const Node* from, const Node* to) { return static_cast<std::int32_t>(to - from); }

}  // namespace

// ownPool_ is declared before pool_, so it already exists when pool_ takes its address.
GameTree::GameTree(std::uint64_t capacity)
    : ownPool_(std::make_unique<NodePool>(capacity)), pool_(ownPool_.get()) {}

GameTree::GameTree(NodePool& shared) : pool_(&shared) {}

GameTree::~GameTree() { clear(); }

// Builds a default Node in place in one pool slot.
Node* GameTree::make() { return ::new (pool_->allocateRun(1)) Node(); }

Node* GameTree::reset() {
  // Old nodes go back before the new top is taken, so a full pool still has room for it.
  clear();
  top_ = make();
  current_ = top_;
  return top_;
}

void GameTree::clear() {
  // The largest possible budget empties the whole discard list before the live tree under top
  // goes.
  reclaim(~std::uint64_t{0});
  if (top_ != nullptr) release(top_);
  top_ = nullptr;
  current_ = nullptr;
}

Node* GameTree::play(const Move& move, Disposal others) {
  if (current_ == nullptr) reset();
  current_ = setChild(current_, move, others);
  return current_;
}

Node* GameTree::follow(std::span<const std::uint8_t> codes, Disposal others) {
  std::array<std::uint8_t, 81> have{};
  const std::size_t n = current_ != nullptr ? current_->line(have) : 0;
  // n move codes lead to the current node, and it is on the requested line only when they are the
  // first n of codes. Reached by a, b and asked for a, b, c, only c is played; asked for a alone,
  // n = 2 exceeds 1, so the tree starts afresh.
  const bool onLine = current_ != nullptr && n <= codes.size() && std::equal(have.begin(), have.begin() + n, codes.begin());
  // Another game, or moves taken back: start afresh.
  if (!onLine) reset();
  for (std::size_t i = onLine ? n : 0; i < codes.size(); ++i)
    current_ = setChild(current_, Move::fromCode(codes[i]), others);
  return current_;
}

void GameTree::addChildren(Node* node, const std::uint8_t* codes, unsigned count) {
  if (count == 0) return;
  // Every check comes before the allocation, so a refused call changes nothing.
  if (node->numChildren_ != 0) throw std::logic_error("node already has children");
  if (count > NodePool::kMaxRun) throw std::length_error("more than 81 children");
  Node* run = static_cast<Node*>(pool_->allocateRun(count));
  for (unsigned i = 0; i < count; ++i) {
    Node* child = ::new (run + i) Node();
    // parent_ holds the slot distance from the child back to node.
    child->parent_ = offset(child, node);
    child->move_ = codes[i];
    child->depth_ = static_cast<std::uint8_t>(node->depth_ + 1);
  }
  node->children_ = offset(node, run);
  node->numChildren_ = static_cast<std::uint8_t>(count);
  node->flags_ |= Node::kEveryMove;
}

Node* GameTree::setChild(Node* node, const Move& move, Disposal others) {
  if (move.global < 0 || move.global > 8 || move.local < 0 || move.local > 8)
    throw std::out_of_range("move index outside 0-8");
  const int code = move.code();
  Node* keep = nullptr;
  Node* run = node->first();
  for (unsigned i = 0; i < node->numChildren_; ++i) {
    Node* c = run + i;
    // Only the first child with the move's code is kept; every other child, including a duplicate,
    // gives its slot back.
    if (keep == nullptr && c->move_ == code) {
      keep = c;
    } else if (c->numChildren_ == 0) {
      freeSlots(c, 1);
    } else if (others == Disposal::deferred) {
      discard(c);
    } else {
      release(c);
    }
  }
  // Consistent even if making the new child throws.
  node->numChildren_ = 0;
  node->children_ = 0;
  node->flags_ &= static_cast<std::uint8_t>(~Node::kEveryMove);
  if (keep == nullptr) {
    keep = make();
    keep->parent_ = offset(keep, node);
    keep->move_ = static_cast<std::uint8_t>(code);
    keep->depth_ = static_cast<std::uint8_t>(node->depth_ + 1);
  }
  // The kept child stays in its old slot while its siblings' slots were freed around it, so from
  // here on node's children are that single slot.
  node->children_ = offset(node, keep);
  node->numChildren_ = 1;
  return keep;
}

void GameTree::relocate(Node* from, Node* to) {
  Node* parent = from->getParent();
  Node* children = from->first();
  to->parent_ = parent != nullptr ? offset(to, parent) : 0;
  to->children_ = from->numChildren_ != 0 ? offset(to, children) : 0;
  to->visits_ = from->visits_;
  to->wins_ = from->wins_;
  to->ties_ = from->ties_;
  to->numChildren_ = from->numChildren_;
  to->move_ = from->move_;
  to->depth_ = from->depth_;
  to->flags_ = from->flags_;
  // Links are relative to their holder, so every child's parent_ is recomputed for the new slot;
  // the parent's children_ is not touched here.
  for (unsigned i = 0; i < to->numChildren_; ++i) children[i].parent_ = offset(children + i, to);
}

void GameTree::keepShare(Node* node, unsigned shares, unsigned share) {
  if (shares <= 1) return;
  Node* run = node->first();
  const unsigned n = node->numChildren_;
  // Kept children move down to the front of the run, in order; the tail of
  // the run goes back.
  unsigned kept = 0;
  for (unsigned i = 0; i < n; ++i) {
    // With 7 children, shares 3 and share 1, children 1 and 4 are kept and move to slots 0 and 1,
    // and slots 2 to 6 are freed.
    if (i % shares != share) {
      // A dropped child's subtree goes first, because its slot may be overwritten by a kept child
      // or freed with the tail.
      if (run[i].numChildren_ != 0) releaseChildren(run + i);
      continue;
    }
    if (kept != i) relocate(run + i, run + kept);
    ++kept;
  }
  if (kept < n) freeSlots(run + kept, n - kept);
  node->numChildren_ = static_cast<std::uint8_t>(kept);
  // The first kept child always lands at run[0], so children_ stays valid while any child is kept.
  if (kept == 0) node->children_ = 0;
  node->flags_ &= static_cast<std::uint8_t>(~Node::kEveryMove);
}

void GameTree::clearChildren(Node* node) { releaseChildren(node); }

void GameTree::release(Node* node) {
  releaseChildren(node);
  freeSlots(node, 1);
}

void GameTree::releaseChildren(Node* node) {
  if (node->numChildren_ > 0) {
    // Most of a run is leaves: only children with children of their own
    // are visited before the run goes back in one piece.
    Node* run = node->first();
    for (unsigned i = 0; i < node->numChildren_; ++i)
      if (run[i].numChildren_ != 0) releaseChildren(run + i);
    freeSlots(run, node->numChildren_);
  }
  // Cleared even when there were no children, so the node is a plain leaf afterwards.
  node->children_ = 0;
  node->numChildren_ = 0;
  node->flags_ &= static_cast<std::uint8_t>(~Node::kEveryMove);
}

void GameTree::discard(Node* node) {
  // A leaf costs no more to free now than to queue.
  if (node->numChildren_ == 0) {
    freeSlots(node, 1);
    return;
  }
  // Pushes node onto the front of the list. parent_ now holds the distance to the previous head,
  // or 0 at the end, which can never be a real link because it would point at the node itself.
  node->parent_ = discarded_ != nullptr ? offset(node, discarded_) : 0;
  discarded_ = node;
}

std::uint64_t GameTree::reclaim(std::uint64_t budget) {
  std::uint64_t freed = 0;
  // The budget is checked only between nodes, so a node's leaf children all go together: a budget
  // of 1 on a node with 81 leaf children frees 82.
  while (freed < budget && discarded_ != nullptr) {
    Node* node = discarded_;
    discarded_ = node->parent_ != 0 ? node + node->parent_ : nullptr;
    // discardChildren frees the runs of leaves and pushes the children that have children of their
    // own, which later rounds of this loop take.
    freed += discardChildren(node) + 1;
    freeSlots(node, 1);
  }
  return freed;
}

std::uint64_t GameTree::discardChildren(Node* node) {
  std::uint64_t freed = 0;
  Node* run = node->first();
  const unsigned n = node->numChildren_;
  // Leaves go back as whole stretches of the run; a child with children
  // keeps its slot until its own turn comes.
  unsigned stretch = 0;
  // The extra round at i == n frees the last stretch. With leaf, leaf, inner, leaf: at i 2, slots
  // 0-1 go back and the inner child is queued; at i 4, slot 3 goes back; 3 is returned.
  for (unsigned i = 0; i <= n; ++i) {
    if (i < n && run[i].numChildren_ == 0) continue;
    if (i > stretch) freeSlots(run + stretch, i - stretch);
    freed += i - stretch;
    // The queued child keeps its slot inside the run until reclaim reaches it.
    if (i < n) discard(run + i);
    stretch = i + 1;
  }
  node->children_ = 0;
  node->numChildren_ = 0;
  node->flags_ &= static_cast<std::uint8_t>(~Node::kEveryMove);
  return freed;
}
