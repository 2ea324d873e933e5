// The search with every child valued by the network as it is made: each
// node's best reply, kept step by step by the back-propagation, is what a
// full minimax over the tree's values gives; finished games are valued by
// their result; and it runs on threads.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "DefaultNetwork.h"
#include "NetworkLeaf.h"
#include "ParallelSearch.h"
#include "SearchTestSupport.h"
#include "WeightsFile.h"

namespace {

using namespace searchtest;

SearchSettings valuedSettings() {
  SearchSettings s;
  EXPECT_EQ(applySetting(s, "value_children=1"), std::nullopt);
  return s;
}

// Checks node's subtree: every node with children keeps one minus the best
// of their values, and its visits are its own plus the one each child had
// when it was valued. Returns the nodes checked.
int checkBestReplies(const Node* node) {
  if (node->hasNoChildren()) return 0;
  float best = -1.0f;
  int checked = 1;
  for (std::size_t i = 0; i < node->getNumChildren(); ++i) {
    const Node* c = node->getChild(i);
    EXPECT_GE(c->getMinimax(), 0.0f) << "a child without a value";
    EXPECT_LE(c->getMinimax(), 1.0f);
    EXPECT_GE(c->getNumVisits(), 1) << "a child is valued as one visit";
    best = std::max(best, c->getMinimax());
    checked += checkBestReplies(c);
  }
  EXPECT_EQ(node->getMinimax(), 1.0f - best) << "at depth " << int(node->getDepth());
  return checked;
}

TEST(ValuedChildren, BestRepliesFollowTheWholeTreeAfterEveryIteration) {
  Search search(valuedSettings(), 400000, 5);
  EXPECT_EQ(search.settings.policy.resultUnit, kShareUnit) << "values are kept in the network's unit";
  const NodePool::Use use(search.pool());
  for (const std::string& record : {std::string(), std::string("40 04 41 14"), kLinesToQuadrant1}) {
    auto top = std::make_unique<Node>();
    Node* root = play(top.get(), record);
    int nodes = 0;
    {
      const SearchScope scope(search, root);
      // Checked along the way, where a best child that got worse must be
      // replaced by the next best, and at the end.
      for (int i = 1; i <= 3000; ++i) {
        select(search, root);
        if (i % 500 == 0) nodes = checkBestReplies(root);
      }
    }
    EXPECT_GT(nodes, 400) << record;
    // Every iteration sent one value of the unit up to the root.
    EXPECT_EQ(root->getNumVisits(), 3000) << record;
  }
}

TEST(ValuedChildren, FinishedGamesAreValuedByTheirResult) {
  Search search(valuedSettings(), 100000, 5);
  const NodePool::Use use(search.pool());
  auto top = std::make_unique<Node>();
  // X's only game-winning move is (2,8); O then has lost.
  Node* root = play(top.get(), kLinesToQuadrant2);
  expand(search, root);
  ASSERT_FALSE(root->hasNoChildren());
  for (std::size_t i = 0; i < root->getNumChildren(); ++i) {
    const Node* c = root->getChild(i);
    if (c->getGlobal() == 2 && c->getLocal() == 8) EXPECT_EQ(c->getMinimax(), 1.0f);
    else EXPECT_LT(c->getMinimax(), 1.0f);
  }
  EXPECT_EQ(root->getMinimax(), 0.0f) << "the player who moved into the root loses";

  // The last move of a tied game is worth half a win.
  auto tieTop = std::make_unique<Node>();
  Node* last = play(tieTop.get(), kLastMoveTies);
  expand(search, last);
  ASSERT_EQ(last->getNumChildren(), 1u);
  EXPECT_EQ(last->getChild(0)->getMinimax(), 0.5f);
  EXPECT_EQ(last->getMinimax(), 0.5f);
}

// The shape judges with the network trained for it unless net=FILE names
// another; the other searches keep the default one.
TEST(ValuedChildren, JudgesWithItsOwnNetworkUnlessOneIsGiven) {
  Search valued(valuedSettings(), 1000, 1);
  EXPECT_EQ(&valued.networkLeaf().network(), &nnue::valuedNetwork());
  EXPECT_NE(&nnue::valuedNetwork(), &nnue::defaultNetwork());

  SearchSettings given = valuedSettings();
  given.network = nnue::loadNetwork(nnue::defaultNetworkBytes(), nnue::defaultNetworkSize());
  Search named(given, 1000, 1);
  EXPECT_EQ(&named.networkLeaf().network(), given.network.get());

  Search priors(SearchSettings{}, 1000, 1);
  EXPECT_EQ(&priors.networkLeaf().network(), &nnue::defaultNetwork());
}

TEST(ValuedChildren, PlaysOnThreads) {
  for (int threads : {1, 2}) {
    SearchSettings settings = valuedSettings();
    settings.threads = threads;
    Search search(settings, 30000, 9);
    ParallelSearch parallel(search, threads, 30000);
    const NodePool::Use use(search.pool());
    auto top = std::make_unique<Node>();
    Node* root = play(top.get(), "40 04 41 14");
    // The pools bound the search.
    SearchReport report;
    const Move move = parallel.getMove(root, kUnlimited, Disposal::immediate, report);
    EXPECT_TRUE(root->isLegal(move)) << threads << " threads";
    // With the root's moves shared out, its own best reply may be another
    // thread's; below it every thread kept them.
    int nodes = 0;
    for (std::size_t i = 0; i < root->getNumChildren(); ++i) nodes += checkBestReplies(root->getChild(i));
    EXPECT_GT(nodes, 100) << threads << " threads";
  }
}

}  // namespace
