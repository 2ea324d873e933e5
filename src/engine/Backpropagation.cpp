#include "Backpropagation.h"

#include <algorithm>
#include <limits>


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
  bool winnerMovedHere = result == node->getPlayer();
  for (Node* x = node; x != nullptr; x = x->getParent()) {
    if (tie) x->incrementTies(1);
    else if (winnerMovedHere) x->incrementWins(1);
    x->incrementVisits(1);
    if (x == above.root) {
      ++above.visits;
      if (tie) ++above.ties;
      else if (winnerMovedHere) ++above.winsOfRootMover;
      else ++above.winsOfOther;
      return;
    }
    winnerMovedHere = !winnerMovedHere;
  }
}
