#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "SearchTestSupport.h"

namespace {

using namespace searchtest;
using TreePolicyTest = SearchTest;

std::uint32_t afterOneDraw(std::uint32_t state) { return state * 214013u + 2531011u; }

std::vector<Move> childMoves(Node* node) {
  std::vector<Move> moves;
  for (Node& childRef : node->getChildren()) {
    Node* child = &childRef;
    moves.push_back(child->getMove());
  }
  return moves;
}

int visitedChildren(Node* node) {
  int n = 0;
  for (Node& childRef : node->getChildren()) {
    Node* child = &childRef;
    n += child->getNumVisits() != 0 ? 1 : 0;
  }
  return n;
}

// A parent with one visit, so that the exploration term vanishes and each
// child scores exactly wins / visits.
// The parent is a new game's initial position in the console tree.
Node* parentWithScores(const std::vector<std::pair<int, int>>& winsVisits) {
  Node* parent = consoleTree().reset();
  parent->incrementVisits(1);
  std::vector<std::uint8_t> codes;
  for (std::size_t cell = 0; cell < winsVisits.size(); ++cell) codes.push_back(static_cast<std::uint8_t>(cell));
  consoleTree().addChildren(parent, codes.data(), static_cast<unsigned>(codes.size()));
  for (std::size_t i = 0; i < winsVisits.size(); ++i) {
    parent->getChild(i)->incrementWins(winsVisits[i].first);
    parent->getChild(i)->incrementVisits(winsVisits[i].second);
  }
  return parent;
}

TEST_F(TreePolicyTest, TieBreakGeneratorFromZero) {
  g_seed = 0;
  EXPECT_FALSE(tieBreakDraw(consoleSearch()));
  EXPECT_EQ(g_seed, 2531011u);
  EXPECT_TRUE(tieBreakDraw(consoleSearch()));
  EXPECT_EQ(g_seed, 505908858u);
  EXPECT_FALSE(tieBreakDraw(consoleSearch()));
  EXPECT_EQ(g_seed, 3539360597u);
}

TEST_F(TreePolicyTest, EqualScoresDrawOnceEachAndLowerScoresDrawNothing) {
  // Scores 0.5, 0.7, 0.7, 0.6: only the third child draws. From state 0 the
  // draw keeps the second child; from 2531011 it takes the third.
  auto parent = parentWithScores({{1, 2}, {7, 10}, {7, 10}, {3, 5}});
  g_seed = 0;
  EXPECT_EQ(getChildHighestUCT(consoleSearch(), parent), parent->getChild(1));
  EXPECT_EQ(g_seed, afterOneDraw(0));
  g_seed = 2531011u;
  EXPECT_EQ(getChildHighestUCT(consoleSearch(), parent), parent->getChild(2));
  EXPECT_EQ(g_seed, afterOneDraw(2531011u));
}

TEST_F(TreePolicyTest, ZeroScoreIsChosenOnlyThroughADraw) {
  // Two children scoring 0.0 both tie with the starting best score.
  auto zeros = parentWithScores({{0, 1}, {0, 1}});
  g_seed = 0;  // keep, then take: the second child
  EXPECT_EQ(getChildHighestUCT(consoleSearch(), zeros), zeros->getChild(1));
  EXPECT_EQ(g_seed, 505908858u);
  g_seed = 2531011u;  // take, then keep: the first child
  EXPECT_EQ(getChildHighestUCT(consoleSearch(), zeros), zeros->getChild(0));
  EXPECT_EQ(g_seed, 3539360597u);

  // A zero after a positive score is simply lower: no draw.
  auto lower = parentWithScores({{1, 2}, {0, 1}});
  g_seed = 0;
  EXPECT_EQ(getChildHighestUCT(consoleSearch(), lower), lower->getChild(0));
  EXPECT_EQ(g_seed, 0u);
}

TEST_F(TreePolicyTest, InitialPositionExpandsIntoAllCellsAndPlaysOutOneChild) {
  Node* top = consoleTree().reset();
  const std::uint64_t freeBefore = consolePool().size();
  consoleSearch().expansion.reseed(5);
  const int drawn = CRandom(5).next() % 81;  // the child to be played out
  consoleSearch().expansion.reseed(5);
  select(top);

  std::vector<Move> expected;
  for (int g = 0; g < 9; ++g)
    for (int l = 0; l < 9; ++l) expected.emplace_back(g, l);
  EXPECT_EQ(childMoves(top), expected);
  EXPECT_EQ(consolePool().size(), freeBefore - 81);
  EXPECT_EQ(visitedChildren(top), 1);
  EXPECT_EQ(top->getChild(drawn)->getNumVisits(), 1);
  EXPECT_EQ(top->getNumVisits(), 1);
  EXPECT_EQ(counterSum(), 1);
}

TEST_F(TreePolicyTest, NodeIsPlayedOutOnFirstVisitAndExpandedOnlyWhenThePoolHoldsAllChildren) {
  Node* top = consoleTree().reset();
  Node* node = play(consoleTree(), top, kLinesToQuadrant0);  // quadrant 0 has cells 2 and 7 empty

  select(node);  // first visit: a playout from the node itself
  EXPECT_TRUE(node->hasNoChildren());
  EXPECT_EQ(node->getNumVisits(), 1);
  EXPECT_EQ(top->getNumVisits(), 1);  // the walk goes on above the node select started from
  EXPECT_EQ(counterSum(), 1);

  // One node short of the two children: nothing at all may change.
  leaveFreeNodes(1);
  const std::uint32_t seed = g_seed;
  const std::uint64_t playoutState = consoleSearch().playout.state();
  consoleSearch().expansion.reseed(99);
  select(node);
  EXPECT_EQ(consoleSearch().expansion.next(), CRandom(99).next()) << "expansion drew its generator";
  EXPECT_TRUE(node->hasNoChildren());
  EXPECT_EQ(consolePool().size(), 1u);
  EXPECT_EQ(node->getNumVisits(), 1);
  EXPECT_EQ(top->getNumVisits(), 1);
  EXPECT_EQ(counterSum(), 1);
  EXPECT_EQ(g_seed, seed);
  EXPECT_EQ(consoleSearch().playout.state(), playoutState);

  // Exactly two free nodes are enough.
  leaveFreeNodes(2);
  select(node);
  EXPECT_EQ(childMoves(node), (std::vector<Move>{{0, 2}, {0, 7}}));
  EXPECT_EQ(consolePool().size(), 0u);
  EXPECT_EQ(node->getNumVisits(), 2);
  EXPECT_EQ(visitedChildren(node), 1);
  EXPECT_EQ(counterSum(), 2);

  // A node with children takes nothing, plays nothing out and draws nothing.
  consolePool().setMaxSize(NodePool::kDefaultCapacity);
  const std::uint64_t freeBefore = consolePool().size();
  const std::uint64_t stateBefore = consoleSearch().playout.state();
  consoleSearch().expansion.reseed(7);
  expand(consoleSearch(), node);
  EXPECT_EQ(consoleSearch().expansion.next(), CRandom(7).next());
  EXPECT_EQ(consolePool().size(), freeBefore);
  EXPECT_EQ(consoleSearch().playout.state(), stateBefore);
  EXPECT_EQ(node->getChildren().size(), 2u);
  EXPECT_EQ(node->getNumVisits(), 2);
  EXPECT_EQ(counterSum(), 2);
}

TEST_F(TreePolicyTest, MoveIntoAWonQuadrantExpandsIntoEveryOpenQuadrant) {
  Node* top = consoleTree().reset();
  Node* node = play(consoleTree(), top, kLinesFreeChoice);
  expand(consoleSearch(), node);
  // Quadrants 0, 1, 2 in order; the empty cells of won quadrants 4 to 8 are left out.
  const std::vector<Move> expected = {{0, 2}, {0, 7}, {1, 1}, {1, 2}, {1, 5},
                                      {1, 7}, {2, 0}, {2, 1}, {2, 3}, {2, 8}};
  EXPECT_EQ(childMoves(node), expected);
  EXPECT_EQ(visitedChildren(node), 1);
  EXPECT_EQ(node->getNumVisits(), 1);
  EXPECT_EQ(counterSum(), 1);
}

TEST_F(TreePolicyTest, FinishedPositionIsScoredAgainOnEveryVisit) {
  Node* top = consoleTree().reset();
  Node* node = play(consoleTree(), top, kTwoWinsFreeChoice);
  Node* won = consoleTree().setChild(node, Move(2, 5));  // X wins quadrant 2 and with it the top row
  ASSERT_EQ(won->getWinner(), 1);
  const std::uint64_t freeBefore = consolePool().size();

  select(node);
  select(node);
  EXPECT_TRUE(won->hasNoChildren());
  EXPECT_EQ(consolePool().size(), freeBefore);
  EXPECT_EQ(won->getNumVisits(), 2);
  EXPECT_EQ(won->getNumWins(), 2);
  EXPECT_EQ(node->getNumVisits(), 2);
  EXPECT_EQ(node->getNumWins(), 0);
  EXPECT_EQ(node->getParent()->getNumWins(), 2);
  EXPECT_EQ(top->getNumVisits(), 2);
  EXPECT_EQ(numP1Wins, 2);
  EXPECT_EQ(numP2Wins + numTies, 0);
}

TEST_F(TreePolicyTest, BackPropagationCreditsEveryOtherNodeByDistance) {
  Node* top = consoleTree().reset();
  Node* a = play(consoleTree(), top, "44");
  Node* b = play(consoleTree(), a, "40");
  Node* c = play(consoleTree(), b, "04");  // made by X
  const std::vector<Node*> path = {top, a, b, c};
  auto wins = [&] {
    std::vector<int> w;
    for (Node* n : path) w.push_back(n->getNumWins());
    return w;
  };
  auto expectVisits = [&](int v) {
    for (Node* n : path) EXPECT_EQ(n->getNumVisits(), v);
  };

  backpropogate(consoleSearch(), c, -1);
  EXPECT_EQ(wins(), (std::vector<int>{0, 0, 0, 0}));
  expectVisits(1);
  EXPECT_EQ(numTies, 1);

  backpropogate(consoleSearch(), c, 1);  // the starting node's player won
  EXPECT_EQ(wins(), (std::vector<int>{0, 1, 0, 1}));
  expectVisits(2);
  EXPECT_EQ(numP1Wins, 1);

  backpropogate(consoleSearch(), c, 2);  // the other player won
  EXPECT_EQ(wins(), (std::vector<int>{1, 1, 1, 1}));
  expectVisits(3);
  EXPECT_EQ(numP2Wins, 1);

  backpropogate(consoleSearch(), b, 2);  // starting on an O node: its own player again
  EXPECT_EQ(wins(), (std::vector<int>{2, 1, 2, 1}));
  EXPECT_EQ(c->getNumVisits(), 3);
  EXPECT_EQ(b->getNumVisits(), 4);
  EXPECT_EQ(top->getNumVisits(), 4);
  EXPECT_EQ(numP1Wins, 1);
  EXPECT_EQ(numP2Wins, 2);
  EXPECT_EQ(numTies, 1);
}

}  // namespace
