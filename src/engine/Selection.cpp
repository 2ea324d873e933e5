#include "Selection.h"

namespace {

// The scan over children given by `child(i)`.
template <class ChildAt>
int bestChild(Search& search, std::size_t n, double parentTerm, ChildAt child) {
  const uct::Policy& policy = search.settings.policy;
  double bestScore = 0.0;
  int bestIndex = -1;
  for (std::size_t i = 0; i < n; ++i) {
    const Node* c = child(i);
    if (c == nullptr) continue;
    const double score = uct::nodeScore(*c, parentTerm, policy);
    if (score > bestScore) {
      bestIndex = static_cast<int>(i);
      bestScore = score;
    } else if (score == bestScore && tieBreakDraw(search)) {
      bestIndex = static_cast<int>(i);
    }
  }
  return bestIndex;
}

}  // namespace

Node* getChildHighestUCT(Search& search, Node* node) {
  const std::size_t n = node->getNumChildren();
  if (n == 0) return nullptr;
  // The parent's part of the score is the same for every child: work it out once.
  const double parentTerm = uct::parentTerm(node->getNumVisits(), search.settings.policy);
  // The run of children is read in order, which the hardware prefetcher follows.
  const Node* run = node->getChild(0);
  const int best = bestChild(search, n, parentTerm, [run](std::size_t i) { return run + i; });
  // No child won a place (all scored below 0, or 0 with every draw keeping
  // the start value): stay inside the children rather than index -1.
  return node->getChild(best < 0 ? 0 : static_cast<std::size_t>(best));
}
