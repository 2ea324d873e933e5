/*
 * Turns one network verdict per undecided, unfinished child into k = priorVisits prior visits,
 * with wins and ties rounded from the verdict's loss and draw shares.
 */
#include "Priors.h"

#include <array>
#include <cmath>

#include "NetworkLeaf.h"

void givePriors(Search& search, Node* node, const Position& pos) {
  NetworkLeaf& leaf = search.networkLeaf();
  const std::int32_t k = search.settings.priorVisits;
  leaf.beginChildren(pos);
  for (std::size_t i = 0; i < node->getNumChildren(); ++i) {
    Node* child = node->getChild(i);
    if (child == nullptr || child->getProof() != uct::Proof::none) continue;
    const int quadrant = child->getGlobal();
    const int cell = child->getLocal();
    Position after = pos;
    after.play(quadrant, cell);
    // A child with a winner gets no verdict.
    if (after.winner != 0) continue;
    const std::array<double, nnue::kOutputs> p = leaf.childVerdict(after, quadrant, cell).probabilities();
    child->incrementVisits(k);
    // Example: k = 10, loss 0.34 and draw 0.2 give 10 visits, 3 wins and 2 ties.
    child->incrementWins(static_cast<std::int32_t>(std::lround(k * p[nnue::kLoss])));
    child->incrementTies(static_cast<std::int32_t>(std::lround(k * p[nnue::kDraw])));
  }
}
