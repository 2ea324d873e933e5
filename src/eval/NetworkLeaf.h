#pragma once

#include "Accumulator.h"
#include "Evaluate.h"
#include "Network.h"
#include "Position.h"

// The value network's verdicts on positions below the root of a descent, for
// the search's priors. The root's first-layer accumulator is summed once; a
// position's is the root's plus and minus the rows of the features that the
// moves down to it changed, found in one comparison of the two positions (or
// summed afresh when that is cheaper), and a child's is its parent's changed
// by one move.
class NetworkLeaf {
 public:
  explicit NetworkLeaf(const nnue::Network& net) : net_(net) {}

  const nnue::Network& network() const { return net_; }

  // Starts a descent at root; its accumulator is summed again only when the
  // root differs from the last one's.
  void begin(const Position& root);
  // The network's verdict on leaf, a position below the root of the last
  // begin: the same logits as an accumulator summed afresh for leaf gives.
  nnue::Evaluation verdict(const Position& leaf);

  // Readies verdicts on the children of node, a position below the root of
  // the last begin: node's accumulator is worked out once, so each child's
  // is a single move away instead of the whole way down from the root.
  void beginChildren(const Position& node);
  // The verdict on child, the last beginChildren's node with the move
  // (quadrant, cell) played; the same logits as verdict(child).
  nnue::Evaluation childVerdict(const Position& child, int quadrant, int cell);

 private:
  // The verdict on leaf, its accumulator made from from's, that of fromPosition.
  nnue::Evaluation verdictFrom(const nnue::Accumulator& from, const Position& fromPosition, const Position& leaf);

  const nnue::Network& net_;
  nnue::Accumulator root_;
  nnue::Accumulator leaf_;
  nnue::Accumulator node_;
  Position rootPosition_;
  Position nodePosition_;
  bool hasRoot_ = false;
};
