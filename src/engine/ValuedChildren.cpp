#include "ValuedChildren.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Backpropagation.h"
#include "Expansion.h"
#include "NetworkLeaf.h"
#include "NodePool.h"
#include "Selection.h"
#include "Solver.h"

namespace {

// Gives node (at pos, unfinished, without children) a child per legal move,
// each valued for its mover at once: by the network from node's accumulator,
// or by the game's result when the move ends it (a tie half a win). Each
// child counts that value as one visit, and node's best reply follows.
// False when the pool is short.
bool expandValued(Search& search, Node* node, const Position& pos) {
  std::array<std::uint8_t, 81> candidates;
  const unsigned k = legalMoveCodes(pos, candidates);
  if (k == 0) throw "No Children...";
  if (NodePool::size() < k) return false;
  node->addChildren(candidates.data(), k);
  NetworkLeaf& leaf = search.networkLeaf();
  leaf.beginChildren(pos);
  const std::int32_t unit = search.settings.policy.resultUnit;
  float best = -1.0f;
  for (std::size_t i = 0; i < k; ++i) {
    Node* child = node->getChild(i);
    Position after = pos;
    after.play(child->getGlobal(), child->getLocal());
    float v;
    if (after.winner == child->getPlayer()) {
      v = 1.0f;
    } else if (after.winner != 0) {
      v = 0.5f;
    } else {
      const std::array<double, nnue::kOutputs> p =
          leaf.childVerdict(after, child->getGlobal(), child->getLocal()).probabilities(1.0);
      v = static_cast<float>(p[nnue::kLoss] + 0.5 * p[nnue::kDraw]);
    }
    child->setMinimax(v);
    child->incrementVisits(1);
    child->incrementWins(static_cast<std::int32_t>(std::lround(static_cast<double>(v) * unit)));
    best = std::max(best, v);
  }
  node->setMinimax(1.0f - best);
  return true;
}

}  // namespace

void selectValued(Search& search, Node* root, Position pos) {
  if (NodePool::values_ == nullptr) search.pool().keepValues();
  search.networkLeaf().begin(pos);
  Node* node = root;
  while (!node->hasNoChildren()) {
    Node* next = getChildHighestUCT(search, node);
    if (next == nullptr) break;
    node = next;
    const int code = node->getMoveCode();
    pos.play(code / 9, code % 9);
  }
  const float before = node->getMinimax();
  if (pos.winner != 0) {
    if (search.settings.policy.solver != 0.0 && pos.winner == node->getPlayer()) proveWin(search.above.root, node);
    // A finished game's value was set with the node (a tie half a win, as
    // everywhere in this shape); a root that is finished has none.
    if (before >= 0.0f) backpropagateValue(search, node, before, before);
    else backpropogate(search, node, pos.winner);
    return;
  }
  if (node->hasNoChildren() && !expandValued(search, node, pos) && before < 0.0f) {
    // No room, and no value yet (a root): the network's verdict goes up.
    const std::array<double, nnue::kOutputs> p = search.networkLeaf().verdict(pos).probabilities(1.0);
    backpropagateValue(search, node, static_cast<float>(p[nnue::kLoss] + 0.5 * p[nnue::kDraw]), before);
    return;
  }
  // (With no room the node's own value goes up again.)
  backpropagateValue(search, node, node->getMinimax(), before);
}


void expandValuedAlone(Search& search, Node* node, const Position& pos) {
  if (!node->hasNoChildren() || pos.winner != 0) return;
  if (NodePool::values_ == nullptr) search.pool().keepValues();
  search.networkLeaf().begin(pos);
  const float before = node->getMinimax();
  if (expandValued(search, node, pos)) backpropagateValue(search, node, node->getMinimax(), before);
}
