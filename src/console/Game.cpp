/*
 * Wraps one process-wide Search as the console's engine. Its tree, pool, tie-break generator and
 * counters are exposed through references bound during static initialisation. getMove runs either
 * that search alone or a ParallelSearch that setConsoleThreads builds around it. A failed search
 * comes back as an empty move with a report; the report is printed, then turned into the const
 * char* messages the console modes catch.
 */
#include "Game.h"

#include <ctime>
#include <iostream>
#include <memory>

#include "ParallelSearch.h"

namespace {

// The console's threads beyond its own; none until asked for.
std::unique_ptr<ParallelSearch>& consoleThreads() {
  static std::unique_ptr<ParallelSearch> threads;
  return threads;
}

}  // namespace

Search& consoleSearch() {
  // Seeded during static initialisation, before main, and never reset: one
  // sequence of draws runs through every search and game of the process.
  static Search search(SearchSettings(), NodePool::kDefaultCapacity, static_cast<std::uint32_t>(std::time(nullptr)));
  return search;
}

NodePool& consolePool() { return consoleSearch().pool(); }

std::uint32_t& g_seed = consoleSearch().tieBreak;
std::int32_t& numP1Wins = consoleSearch().counters.p1Wins;
std::int32_t& numP2Wins = consoleSearch().counters.p2Wins;
std::int32_t& numTies = consoleSearch().counters.ties;

void setConsoleThreads(int threads) {
  Search& search = consoleSearch();
  search.settings.threads = threads;
  // The old helpers are destroyed first, so no ParallelSearch still holds the search while its
  // settings and pool change.
  consoleThreads().reset();
  // Each pool gets an equal slice: 4 threads give each a quarter of kDefaultCapacity, and integer
  // division drops any remainder.
  const std::uint64_t share = NodePool::kDefaultCapacity / static_cast<std::uint64_t>(threads);
  search.pool().setMaxSize(share);
  if (threads > 1) consoleThreads() = std::make_unique<ParallelSearch>(search, threads, share);
}

void select(Node* root) {
  if (!select(consoleSearch(), root)) throw kNoChildren;
}

void printSearchReport(std::ostream& out, const SearchReport& report, bool failed) {
  // A report that never searched or never pruned prints nothing, even when the search failed.
  if (!report.searched || !report.pruned) return;
  out << report.freeAfterPruning << std::endl;
  if (failed) return;
  out << "    numP1Wins:  " << report.counters.p1Wins << std::endl;
  out << "    numP2Wins:  " << report.counters.p2Wins << std::endl;
  out << "    numTies:    " << report.counters.ties << std::endl;
  out << report.childWinsSum << std::endl;
}

Move getMove(Node* root, double seconds) {
  SearchReport report;
  const std::optional<Move> move = consoleThreads()
                                       ? consoleThreads()->getMove(root, seconds, Disposal::immediate, report)
                                       : getMove(consoleSearch(), root, seconds, Disposal::immediate, report);
  printSearchReport(std::cout, report, !move);
  if (!move) throw report.failure == SearchFailure::noChildren ? kNoChildren : kNoMoveFound;
  return *move;
}
