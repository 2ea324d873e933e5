#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FloatNetwork.h"
#include "Network.h"
#include "TrainingData.h"

struct JudgementOptions {
  // Random playouts per position for the playouts' verdict (0: none).
  int playouts = 16;
  // Position i's playouts draw from a generator seeded by this seed and i,
  // so a position's verdict does not depend on the others.
  std::uint64_t seed = 1;
};

// How well the network judges held-out positions, as plain text of fixed
// layout: calibration tables of the quantised network's (and the playouts')
// expected score for the side to move, by predicted-score tenth, against
// the label (the search's root value) and the game's outcome; the mean
// squared error of the expected score and the cross-entropy of the win,
// draw and loss shares against both, for the quantised network, its float
// form, one result drawn from the quantised verdict (as a network leaf of
// the search draws it; seeded like the playouts, smoothed like one playout)
// and the mean of the random playouts, over all positions, by ply
// (marks on the board: 0-20, 21-40, 41+) and by side to move; and the gap
// between the float and the quantised verdicts. Before that, for runs of
// sibling positions (the children of one searched position, as
// uttt_datagen --children writes them: the same side to move, one mark of
// the player who moved last in another cell), the share of pairs whose
// labels differ by 0.05 or more that each verdict puts in the same order.
// Playout shares enter the cross-entropy as (k + 1/2) / (N + 3/2), so that
// an outcome no playout saw is not infinitely wrong; the networks'
// probabilities are floored at 1e-9.
// The same samples, networks and options give the same text.
std::string judgementReport(const std::vector<Sample>& heldOut, const FloatNetwork& floatNet,
                            const nnue::Network& quantised, const JudgementOptions& options);
