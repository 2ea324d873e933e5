#pragma once

#include <cstdint>

#include "NetworkLeaf.h"
#include "Playout.h"
#include "Position.h"
#include "Random.h"

// The leaf evaluators behind the one call the descent makes of them,
// evaluate(position), which returns the result of the game from an
// unfinished position: 1 or 2 the winner, -1 a tie, or its shares
// (LeafShares). The descent is a
// template over them, so each compiles to its own straight loop.

// One random playout to the end of the game.
struct PlayoutEvaluator {
  Random& rng;
  int evaluate(const Position& leaf) { return playOut(leaf, rng); }
};

// The value network's verdict as shares of a result in units of unit raw
// counts: the tree keeps all it says, where a single drawn result would
// tell no more than a playout. It compares the leaf with the root of its
// last begin, so the way down is no concern of either.
struct NetworkEvaluator {
  NetworkLeaf& leaf;
  Random& rng;
  std::int32_t unit;
  LeafShares evaluate(const Position& pos) { return leaf.shares(pos, unit); }
};

// Both, chosen leaf by leaf: the network for a draw below cut (of 2^32), a
// playout otherwise (a whole result in the same units). Their errors differ,
// so the mixture can judge better than either.
struct MixedEvaluator {
  NetworkLeaf& leaf;
  Random& rng;
  std::uint64_t cut;
  std::int32_t unit;
  LeafShares evaluate(const Position& pos) {
    if (rng.next() < cut) return leaf.shares(pos, unit);
    const int winner = playOut(pos, rng);
    LeafShares s;
    (winner == 1 ? s.p1 : winner == 2 ? s.p2 : s.ties) = unit;
    return s;
  }
};
