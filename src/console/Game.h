#pragma once

#include <cstdint>
#include <iosfwd>

#include "Backpropagation.h"
#include "Descent.h"
#include "Expansion.h"
#include "Move.h"
#include "Node.h"
#include "Playout.h"
#include "Search.h"
#include "SearchDriver.h"
#include "Selection.h"
#include "WinFinder.h"

// The console's search: the one behind the interactive game, self-play and
// their reports; its tree holds the console's game. Its generators are
// seeded from the calendar clock before main. The names below are its view, as the console
// modes print them.
Search& consoleSearch();

// The pool of the console search's tree: NodePool::size() and maxSize() of
// the console's reports are this pool's.
NodePool& consolePool();

// Its tie-break generator (consoleSearch().tieBreak).
extern std::uint32_t& g_seed;

// Its results back-propagated since the driver last reset them: player 1
// wins, player 2 wins and ties (consoleSearch().counters).
extern std::int32_t& numP1Wins;
extern std::int32_t& numP2Wins;
extern std::int32_t& numTies;

// Makes the console's computer search on threads trees at once (see
// ParallelSearch), the console's pool and the helpers' sharing its capacity.
// Call before the first node of a game exists; 1 is a single search.
void setConsoleThreads(int threads);

// The console's failures of a search, as it throws them (const char*).
inline constexpr const char* kNoMoveFound = "No Move found...";
inline constexpr const char* kNoChildren = "No Children...";

// One iteration of the console's search from root (see select(Search&, ...));
// throws kNoChildren where the search reports that failure.
void select(Node* root);

// Prints a report as the console shows it: the free count, then the three
// counters, then the children's win sum, a line each; nothing when it did
// not search. When the search failed, only the free count is printed, and
// only if the search had pruned.
void printSearchReport(std::ostream& out, const SearchReport& report, bool failed = false);

// Chooses the computer's move in root's position (not finished) with the
// console's search: a game-winning move at once, otherwise the most visited
// child after two searches (the second on the best child alone, after the
// others go back to the pool). Each search runs while the pool has more than
// 81 free nodes and the thinking time lasts: the first takes most of it
// (first_search_share), the second the rest; even a zero, negative or NaN
// time gets a short minimal search. Prints the free count, the counters and
// the children's win sum. Throws kNoMoveFound when the root ends up
// unvisited or without children, kNoChildren when the search met a position
// without a legal move.
Move getMove(Node* root, double seconds);
