#pragma once

#include "Playout.h"
#include "Position.h"
#include "Random.h"

// The leaf evaluator behind the one call the descent makes of it,
// evaluate(position), which returns the result of the game from an
// unfinished position: 1 or 2 the winner, -1 a tie. The descent is a
// template over it, so the call compiles into its straight loop.

// One random playout to the end of the game.
struct PlayoutEvaluator {
  Random& rng;
  int evaluate(const Position& leaf) { return playOut(leaf, rng); }
};
