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
  consoleThreads().reset();
  const std::uint64_t share = NodePool::kDefaultCapacity / static_cast<std::uint64_t>(threads);
  search.pool().setMaxSize(share);
  if (threads > 1) consoleThreads() = std::make_unique<ParallelSearch>(search, threads, share);
}

void select(Node* root) { select(consoleSearch(), root); }

Move getMove(Node* root, double seconds) {
  SearchReport report;
  try {
    const Move move = consoleThreads() ? consoleThreads()->getMove(root, seconds, Disposal::immediate, report)
                                       : getMove(consoleSearch(), root, seconds, Disposal::immediate, report);
    printSearchReport(std::cout, report);
    return move;
  } catch (const char*) {
    printSearchReport(std::cout, report, true);
    throw;
  }
}
