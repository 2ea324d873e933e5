/*
 * Keeps the network's accumulators for a descent's root and for a node whose children are scored,
 * so each verdict updates from the nearest one instead of summing afresh.
 */
#include "NetworkLeaf.h"

namespace {

bool samePosition(const Position& a, const Position& b) {
  return a.marks == b.marks && a.won == b.won && a.closed == b.closed && a.next == b.next &&
         a.winner == b.winner && a.lastPlayer == b.lastPlayer;
}

}  // namespace

void NetworkLeaf::begin(const Position& root) {
  // A root equal field by field to the last one keeps its accumulator, saving a full sum.
  if (!hasRoot_ || !samePosition(root, rootPosition_)) {
    root_.refresh(net_, root);
    rootPosition_ = root;
    hasRoot_ = true;
  }
}

nnue::Evaluation NetworkLeaf::verdictFrom(const nnue::Accumulator& from, const Position& fromPosition,
                                          const Position& leaf) {
  from.updateInto(leaf_, net_, fromPosition, leaf);
  return nnue::evaluate(net_, leaf_, leaf.playerToMove());
}

nnue::Evaluation NetworkLeaf::verdict(const Position& leaf) { return verdictFrom(root_, rootPosition_, leaf); }

void NetworkLeaf::beginChildren(const Position& node) {
  // Node's accumulator comes from the root's, so begin must precede beginChildren.
  root_.updateInto(node_, net_, rootPosition_, node);
  nodePosition_ = node;
}

nnue::Evaluation NetworkLeaf::childVerdict(const Position& child, int quadrant, int cell) {
  node_.updateByMoveInto(leaf_, net_, nodePosition_, child, quadrant, cell);
  return nnue::evaluate(net_, leaf_, child.playerToMove());
}
