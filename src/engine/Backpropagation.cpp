#include "Backpropagation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "UctScore.h"

SearchScope::SearchScope(Search& search, Node* root) : search_(search) {
  flushAboveRoot(search);
  search.above.root = root;
}

SearchScope::~SearchScope() { flushAboveRoot(search_); }

void flushAboveRoot(Search& search) {
  const AboveRoot& above = search.above;
  if (above.root != nullptr && above.visits != 0) {
    // Players alternate going up: the root's parent was reached by the other
    // player's move, its grandparent by the root mover's, and so on.
    // The first positions of a long game gather every search's results:
    // their counts stop at the 32-bit limit instead of wrapping round.
    const auto fitting = [](std::int32_t now, std::int32_t add) {
      return std::min(add, std::numeric_limits<std::int32_t>::max() - now);
    };
    bool rootMover = false;
    for (Node* x = above.root->getParent(); x != nullptr; x = x->getParent()) {
      x->incrementWins(fitting(x->getNumWins(), rootMover ? above.winsOfRootMover : above.winsOfOther));
      x->incrementTies(fitting(x->getNumTies(), above.ties));
      x->incrementVisits(fitting(x->getNumVisits(), above.visits));
      rootMover = !rootMover;
    }
  }
  search.above = AboveRoot{};
}

void backpropogate(Search& search, Node* node, int result) {
  SearchCounters& counters = search.counters;
  if (result == 1) ++counters.p1Wins;
  if (result == 2) ++counters.p2Wins;
  if (result == -1) ++counters.ties;
  AboveRoot& above = search.above;
  // Players alternate level by level, so the winner made the moves of every
  // other node on the path: which ones follows from the starting node alone.
  // A tie is a visit and no win for every node.
  const bool tie = result == -1;
  const std::int32_t unit = search.settings.policy.resultUnit;
  bool winnerMovedHere = result == node->getPlayer();
  for (Node* x = node; x != nullptr; x = x->getParent()) {
    if (tie) x->incrementTies(unit);
    else if (winnerMovedHere) x->incrementWins(unit);
    x->incrementVisits(1);
    if (x == above.root) {
      ++above.visits;
      if (tie) above.ties += unit;
      else if (winnerMovedHere) above.winsOfRootMover += unit;
      else above.winsOfOther += unit;
      return;
    }
    winnerMovedHere = !winnerMovedHere;
  }
}

void backpropogate(Search& search, Node* node, const LeafShares& shares) {
  SearchCounters& counters = search.counters;
  if (shares.ties >= shares.p1 && shares.ties >= shares.p2) ++counters.ties;
  else if (shares.p1 >= shares.p2) ++counters.p1Wins;
  else ++counters.p2Wins;
  AboveRoot& above = search.above;
  // The share of the player who made each node's move, alternating upwards.
  std::int32_t mover = node->getPlayer() == 1 ? shares.p1 : shares.p2;
  std::int32_t other = node->getPlayer() == 1 ? shares.p2 : shares.p1;
  for (Node* x = node; x != nullptr; x = x->getParent()) {
    x->incrementWins(mover);
    x->incrementTies(shares.ties);
    x->incrementVisits(1);
    if (x == above.root) {
      ++above.visits;
      above.ties += shares.ties;
      above.winsOfRootMover += mover;
      above.winsOfOther += other;
      return;
    }
    std::swap(mover, other);
  }
}

namespace {

// x's best reply (for x's mover one minus the best value of its valued
// children) scanned afresh; unchanged while none is valued.
void rescanBestReply(Node* x) {
  float best = -1.0f;
  for (std::size_t i = 0; i < x->getNumChildren(); ++i) {
    const Node* c = x->getChild(i);
    if (c != nullptr) best = std::max(best, c->getMinimax());
  }
  if (best >= 0.0f) x->setMinimax(1.0f - best);
}

}  // namespace

void backpropagateValue(Search& search, Node* node, float value, float before) {
  SearchCounters& counters = search.counters;
  if (value > 0.5f) ++(node->getPlayer() == 1 ? counters.p1Wins : counters.p2Wins);
  else if (value < 0.5f) ++(node->getPlayer() == 1 ? counters.p2Wins : counters.p1Wins);
  else ++counters.ties;
  AboveRoot& above = search.above;
  const std::int32_t unit = search.settings.policy.resultUnit;
  std::int32_t mover = static_cast<std::int32_t>(std::lround(static_cast<double>(value) * unit));
  std::int32_t other = unit - mover;
  // The best replies change upwards only as long as the path's child changes
  // its parent's best: then the parent is kept from the child's old and new
  // values, and scanned afresh only when its best child got worse.
  bool changing = true;
  float oldValue = before;
  for (Node* x = node; x != nullptr; x = x->getParent()) {
    x->incrementWins(mover);
    x->incrementVisits(1);
    if (x == above.root) {
      ++above.visits;
      above.winsOfRootMover += mover;
      above.winsOfOther += other;
      return;
    }
    Node* p = x->getParent();
    if (changing && p != nullptr) {
      const float newValue = x->getMinimax();
      const float parentBefore = p->getMinimax();
      const float best = parentBefore < 0.0f ? -1.0f : 1.0f - parentBefore;
      // (1 - (1 - v) need not give v back in floats: a best child is
      // recognised within a rounding.)
      if (newValue >= best) p->setMinimax(1.0f - newValue);
      else if (oldValue >= best - 1e-6f) rescanBestReply(p);
      changing = p->getMinimax() != parentBefore;
      oldValue = parentBefore;
    }
    std::swap(mover, other);
  }
}
