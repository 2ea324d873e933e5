#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "Move.h"
#include "Node.h"
#include "NodePool.h"

// How a node's discarded subtrees go back to the pool: at once, or handed to
// the reclaimer (GameTree::reclaim) for callers on a move clock, which must
// not spend time that grows with the size of what they throw away.
enum class Disposal { immediate, deferred };

// A game's tree and everything that owns it: the pool its nodes live in, the
// initial position at its top and the position the game has reached (the
// current node). Nodes are made, linked and freed here alone: the search
// grows the tree with addChildren, the game moves on with play, and moves
// that will not be played go back to the pool, at once or bit by bit.
//
// A tree is used by one thread at a time; trees share nothing.
class GameTree {
 public:
  // An empty tree (no top, no current node until reset) whose nodes will
  // live in a pool of capacity nodes.
  explicit GameTree(std::uint64_t capacity = NodePool::kDefaultCapacity);
  // An empty tree whose nodes live in another tree's pool, which must
  // outlive it: two trees bounded by one memory budget.
  explicit GameTree(NodePool& shared);
  // Every node goes back to the pool.
  ~GameTree();
  GameTree(const GameTree&) = delete;
  GameTree& operator=(const GameTree&) = delete;

  NodePool& pool() { return *pool_; }
  const NodePool& pool() const { return *pool_; }
  Node* top() const { return top_; }
  Node* current() const { return current_; }

  // A new game: every node is freed (discarded ones too), and a fresh
  // initial position is the top and the current node. Returns it. Throws
  // std::bad_alloc when the pool has no room for it.
  Node* reset();
  // Frees every node, discarded ones too; top and current are null until
  // the next reset.
  void clear();
  // Plays move in the current position (see setChild) and makes its child
  // the current node, starting a game first if there is none. Returns it.
  Node* play(const Move& move, Disposal others = Disposal::immediate);
  // Makes node, a node of this tree, the current one.
  void setCurrent(Node* node) { current_ = node; }
  // Makes the current node the position reached by the moves (move codes)
  // from the initial position, reusing what the tree holds of that line and
  // dropping the rest (see setChild); when the current node is not on that
  // line, the tree starts afresh. Returns the new current node.
  Node* follow(std::span<const std::uint8_t> codes, Disposal others = Disposal::immediate);

  // Gives a childless node one child per move code, in order, as one run of
  // adjacent slots. Throws std::bad_alloc, adding nothing, when the pool has
  // fewer free nodes than moves.
  void addChildren(Node* node, const std::uint8_t* codes, unsigned count);
  // Keeps only node's child for move, with its subtree, making it if node
  // has none (expects a legal move), and gives every other child back.
  // Returns the child. Throws std::bad_alloc when a new child is needed and
  // the pool has no free node.
  Node* setChild(Node* node, const Move& move, Disposal others = Disposal::immediate);
  // Keeps node's children whose index i has i % shares == share, in order,
  // as a run of their own; the others go back at once.
  void keepShare(Node* node, unsigned shares, unsigned share);
  // Frees node's subtree, keeping node itself with its figures.
  void clearChildren(Node* node);

  // Frees discarded nodes, oldest subtrees' tops first: stops once at least
  // budget nodes are freed (a node's children go as one group, so up to 81
  // more) or nothing waits. Returns how many it freed.
  std::uint64_t reclaim(std::uint64_t budget);
  // Whether discarded nodes wait for reclaim().
  bool hasDiscards() const { return discarded_ != nullptr; }

 private:
  Node* make();
  void release(Node* node);
  void releaseChildren(Node* node);
  void discard(Node* node);
  std::uint64_t discardChildren(Node* node);
  void freeSlots(Node* first, unsigned n) { pool_->deallocateRun(first, n); }
  static void relocate(Node* from, Node* to);

  std::unique_ptr<NodePool> ownPool_;
  NodePool* pool_;
  Node* top_ = nullptr;
  Node* current_ = nullptr;
  // Discarded subtrees waiting for reclaim, linked through their parent
  // fields (no memory beyond the nodes themselves).
  Node* discarded_ = nullptr;
};
