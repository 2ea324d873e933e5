#pragma once

#include <cstdint>

#include "NetworkLeaf.h"
#include "Playout.h"
#include "Position.h"
#include "Random.h"

// The leaf evaluators behind the one call the descent makes of them,
// evaluate(position), which returns the result of the game from an
// unfinished position: 1 or 2 the winner, -1 a tie. The descent is a
// template over them, so each compiles to its own straight loop.

// One random playout to the end of the game.
struct PlayoutEvaluator {
  Random& rng;
  int evaluate(const Position& leaf) { return playOut(leaf, rng); }
};

// The value network's verdict, sampled to one result. It compares the leaf
// with the root of its last begin, so the way down is no concern of either.
struct NetworkEvaluator {
  NetworkLeaf& leaf;
  Random& rng;
  int evaluate(const Position& pos) { return leaf.evaluate(pos, rng); }
};

// Both, chosen leaf by leaf: the network for a draw below cut (of 2^32), a
// playout otherwise. Their errors differ, so the mixture can judge better
// than either.
struct MixedEvaluator {
  NetworkLeaf& leaf;
  Random& rng;
  std::uint64_t cut;
  int evaluate(const Position& pos) { return rng.next() < cut ? leaf.evaluate(pos, rng) : playOut(pos, rng); }
};
