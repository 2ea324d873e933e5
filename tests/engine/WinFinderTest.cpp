/*
 * Checks that isWin, given a position reached by replaying a move record in the console tree,
 * reports the first game-winning move the player to move may legally play, or none. Each case
 * resets the tree and replays its record before the lookup. Looking must not expand or visit the
 * node.
 */
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "SearchTestSupport.h"

namespace {

using namespace searchtest;
using WinFinderTest = SearchTest;

// One position, given by its record, with the move isWin should report, or nullopt when it should
// report none.
struct Case {
  const char* what;
  std::string record;
  std::optional<Move> expected;
};

TEST_F(WinFinderTest, FindsTheFirstGameWinningMoveThePlayerToMoveMayPlay) {
  const Case cases[] = {
      {"initial position", "", std::nullopt},
      {"free choice: lower quadrant, then lower cell", kTwoWinsFreeChoice, Move(2, 5)},
      {"forced into a winning quadrant", kTwoWinsToQuadrant6, Move(6, 2)},
      {"free choice: passes over quadrants 0 and 1 and won quadrant 4", kLinesFreeChoice, Move(2, 8)},
      {"forced into a quadrant completing a line but without winning cell", kLinesToQuadrant0, std::nullopt},
      {"forced into a quadrant completing only the opponent's line", kLinesToQuadrant1, std::nullopt},
      {"forced into the quadrant with the win", kLinesToQuadrant2, Move(2, 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Resetting gives a fresh top, so one case's nodes do not carry into the next.
    Node* top = consoleTree().reset();
    Node* node = play(consoleTree(), top, c.record);
    const std::unique_ptr<Move> found = isWin(node);
    // Presence is checked first, so a missing move fails here instead of being dereferenced below.
    ASSERT_EQ(found != nullptr, c.expected.has_value());
    if (found) {
      EXPECT_EQ(*found, *c.expected);
      EXPECT_TRUE(node->isLegal(*found));
    }
    EXPECT_TRUE(node->hasNoChildren());
    EXPECT_EQ(node->getNumVisits(), 0);
  }
}

TEST_F(WinFinderTest, FoundMoveReallyWinsTheGame) {
  for (const std::string& record : {kTwoWinsFreeChoice, kTwoWinsToQuadrant6, kLinesToQuadrant2}) {
    Node* top = consoleTree().reset();
    Node* node = play(consoleTree(), top, record);
    const std::unique_ptr<Move> found = isWin(node);
    ASSERT_NE(found, nullptr);
    // Playing the found move through setChild must give a child whose getWinner is 1 for each of
    // these records.
    EXPECT_EQ(consoleTree().setChild(node, *found)->getWinner(), 1);
  }
}

}  // namespace
