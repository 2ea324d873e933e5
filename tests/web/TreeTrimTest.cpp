// Trimming the page's search tree: what goes (the subtrees of the least
// visited nodes, which become leaves again), what stays (the root, its
// children and every figure of a node kept), and a search in a small pool
// that trims instead of stopping. Work is counted in nodes, never timed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>

#include "Game.h"
#include "Node.h"
#include "NodePool.h"
#include "Random.h"
#include "TreeTrim.h"
#include "WebSession.h"

namespace {

std::uint64_t alive() { return consolePool().maxSize() - consolePool().size(); }

void seed() { consoleSearch().reseed(7); }

struct Figures {
  std::int32_t visits, wins, ties;
  bool expanded;
};

void collect(const Node* node, std::map<const Node*, Figures>& out) {
  for (std::size_t i = 0; i < node->getNumChildren(); ++i) {
    const Node* c = node->getChild(i);
    out[c] = {c->getNumVisits(), c->getNumWins(), c->getNumTies(), !c->hasNoChildren()};
    collect(c, out);
  }
}

TEST(TreeTrimTest, FreesTheLeastVisitedSubtreesAndKeepsEveryFigureOfWhatStays) {
  seed();
  consolePool().setMaxSize(400000);
  GameTree& tree = consoleSearch().tree();
  Node* top = tree.reset();
  {
    const SearchScope scope(consoleSearch(), top);
    for (int i = 0; i < 20000; ++i) select(top);
  }
  std::map<const Node*, Figures> before;
  collect(top, before);
  const std::uint64_t used = alive();
  const std::uint64_t wanted = used / 2;

  const std::uint64_t freed = trimTree(tree, top, wanted);
  EXPECT_GE(freed, wanted);
  EXPECT_LT(freed, used - top->getNumChildren());
  EXPECT_EQ(alive(), used - freed) << "the count returned is the nodes given back";

  std::map<const Node*, Figures> after;
  collect(top, after);
  std::int32_t leastKept = INT32_MAX, mostCut = -1;
  for (const auto& [node, f] : after) {
    const Figures& was = before.at(node);  // every node left was there, in its slot
    EXPECT_EQ(f.visits, was.visits);
    EXPECT_EQ(f.wins, was.wins);
    EXPECT_EQ(f.ties, was.ties);
    if (f.expanded) leastKept = std::min(leastKept, f.visits);
    else if (was.expanded) mostCut = std::max(mostCut, f.visits);
  }
  EXPECT_GT(mostCut, 0) << "some subtree was cut";
  EXPECT_LT(mostCut, leastKept) << "only nodes visited less than every kept one lose their subtrees";
  for (std::size_t i = 0; i < top->getNumChildren(); ++i) EXPECT_TRUE(after.count(top->getChild(i)));

  // The search goes on in the trimmed tree and expands cut nodes again.
  {
    const SearchScope scope(consoleSearch(), top);
    for (int i = 0; i < 5000; ++i) select(top);
  }
  EXPECT_GT(alive(), used - freed);
  tree.clear();
  EXPECT_EQ(alive(), 0u);
}

TEST(TreeTrimTest, AskingForMoreThanTheTreeHoldsCutsBelowTheRootsChildrenOnly) {
  seed();
  consolePool().setMaxSize(400000);
  GameTree& tree = consoleSearch().tree();
  Node* top = tree.reset();
  {
    const SearchScope scope(consoleSearch(), top);
    for (int i = 0; i < 3000; ++i) select(top);
  }
  const std::uint64_t children = top->getNumChildren();
  trimTree(tree, top, consolePool().maxSize());
  EXPECT_EQ(alive(), 1 + children);
  EXPECT_EQ(trimTree(tree, top, 10), 0u) << "nothing left to free";
  tree.clear();
}

TEST(TreeTrimTest, ASearchInASmallPoolTrimsItsTreeInsteadOfStopping) {
  seed();
  // 5,000 nodes hold a few hundred iterations; the search runs many more.
  WebSession session(5000);
  ASSERT_EQ(session.load("40 04"), "");
  session.beginSearch(0.2, WebSession::Purpose::Hint);
  WebSession::Progress p;
  do p = session.searchSlice(0.05);
  while (!p.done);
  EXPECT_FALSE(p.poolFull);
  EXPECT_GT(p.iterations, 5000u);
  EXPECT_LE(alive(), 5000u);
  EXPECT_FALSE(session.topMoves(3).empty());
}

}  // namespace
