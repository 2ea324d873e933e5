// A search is an object: its pool, generators and counters are its own, so
// searches in several threads give exactly what each gives alone; the
// driver run in slices grows the tree one whole run grows; and several
// trees searched at once (root parallelism) stay seeded and follow the game.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "ParallelSearch.h"
#include "SearchTestSupport.h"

namespace {

using namespace searchtest;

// The root children's counts after `iterations` iterations of a search of
// its own from seed on the position after record, as text.
std::string soloSearch(std::uint32_t seed, const std::string& record, int iterations, SearchSettings settings) {
  Search search(std::move(settings), 200000, seed);
  Node* root = play(search.tree(), search.tree().reset(), record);
  {
    const SearchScope scope(search, root);
    for (int i = 0; i < iterations; ++i) select(search, root);
  }
  std::string text;
  for (std::size_t i = 0; i < root->getNumChildren(); ++i) {
    const Node* c = root->getChild(i);
    text += std::to_string(c->getMoveCode()) + ":" + std::to_string(c->getNumVisits()) + "/" +
            std::to_string(c->getNumWins()) + "/" + std::to_string(c->getNumTies()) + " ";
  }
  text += "| " + std::to_string(search.counters.p1Wins) + " " + std::to_string(search.counters.p2Wins) + " " +
          std::to_string(search.counters.ties) + " " + std::to_string(search.tieBreak);
  return text;
}

TEST(SearchObject, TwoSearchesInTwoThreadsGiveWhatEachGivesAlone) {
  const SearchSettings priors = strongSettings();
  const std::string a = soloSearch(11, "40 04", 20000, SearchSettings());
  const std::string b = soloSearch(12, "44 40 03 34 41 14", 20000, priors);
  std::string inA, inB;
  std::thread first([&] { inA = soloSearch(11, "40 04", 20000, SearchSettings()); });
  std::thread second([&] { inB = soloSearch(12, "44 40 03 34 41 14", 20000, priors); });
  first.join();
  second.join();
  EXPECT_EQ(inA, a);
  EXPECT_EQ(inB, b);
  EXPECT_NE(soloSearch(13, "40 04", 20000, SearchSettings()), a) << "the seed must matter";
  // Nothing of it reached the console's search.
  EXPECT_EQ(consolePool().size(), consolePool().maxSize());
}

// A driver whose phase ends when the root has `visits` visits.
std::string drivenSearch(bool inSlices, std::int32_t visits) {
  Search search(SearchSettings(), 200000, 21);
  Node* root = play(search.tree(), search.tree().reset(), "40 04 41");
  SearchLimits limits;
  limits.chooseMove = false;
  limits.stop = [root, visits] { return root->getNumVisits() >= visits; };
  SearchDriver driver(search, root, limits);
  int steps = 0;
  if (inSlices) {
    // A slice that has always ended: one look at the clock's worth a step.
    while (!driver.step(SearchDriver::Clock::now())) ++steps;
  } else {
    driver.run();
  }
  EXPECT_TRUE(driver.done());
  if (inSlices) {
    EXPECT_GT(steps, 10);
  }
  std::string text = std::to_string(driver.iterations()) + " ";
  for (std::size_t i = 0; i < root->getNumChildren(); ++i)
    text += std::to_string(root->getChild(i)->getNumVisits()) + "/" + std::to_string(root->getChild(i)->getNumWins()) + " ";
  return text;
}

TEST(SearchObject, TheDriverInSlicesGrowsTheTreeOfOneWholeRun) {
  const std::string whole = drivenSearch(false, 3000);
  EXPECT_EQ(drivenSearch(true, 3000), whole);
  EXPECT_EQ(whole.rfind("3008 ", 0), 0u) << whole;  // the first look at the stop rule past 3000
}

// Every thread's search at a zero thinking time runs exactly its minimal
// iterations in each phase, so the move and counts repeat from the seeds.
TEST(SearchObject, SeveralTreesAtOnceRepeatFollowTheGameAndAgreeOnTheMove) {
  const auto game = [](int threads) {
    // With several threads each tree searches its share of the root's moves.
    const bool split = threads > 1;
    Search search(SearchSettings(), 300000, 31);
    ParallelSearch parallel(search, threads, 300000);
    Node* now = search.tree().reset();
    std::string moves;
    int adopted = 0;
    for (int ply = 0; ply < 6; ++ply) {
      SearchReport report;
      const Move move = parallel.getMove(now, 0.0, Disposal::immediate, report).value();
      EXPECT_TRUE(now->isLegal(move));
      EXPECT_EQ(report.iterations, static_cast<std::uint64_t>(threads) * 2 * kMinIterations);
      EXPECT_EQ(report.counters.p1Wins + report.counters.p2Wins + report.counters.ties,
                static_cast<std::int32_t>(report.iterations));
      // Split, the move may come from the other tree: this one then holds
      // it as a leaf with that tree's figures.
      EXPECT_EQ(now->getNumChildren(), 1u) << "pruned to the move all threads chose";
      if (now->getNumChildren() != 1u) break;
      EXPECT_EQ(now->getChild(0)->getMoveCode(), 9 * move.global + move.local);
      EXPECT_GT(now->getChild(0)->getNumVisits(), 0);
      if (split && now->getChild(0)->hasNoChildren()) ++adopted;
      now = search.tree().play(move);
      moves += std::to_string(9 * move.global + move.local) + " ";
    }
    // Pondering on every tree stops when the input comes.
    int looks = 3;
    EXPECT_GT(parallel.searchUntilInput(now, [&looks] { return --looks < 0; }), 0u);
    if (split) {
      EXPECT_GT(adopted, 0) << "no move came from the other tree";
    }
    return moves;
  };
  const std::string two = game(2);
  EXPECT_EQ(game(2), two);
  EXPECT_NE(game(1), "");
}

}  // namespace
