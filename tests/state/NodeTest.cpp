/*
 * Checks the search's selection score and one child's view of its position, on a tree whose root
 * SetUp gives nine children in quadrant 4. Scores are checked exactly where both counts fall
 * inside the lookup tables, and to within 0.2% beyond them.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "GameTree.h"
#include "SearchSettings.h"
#include "UctScore.h"

namespace {

// The search's default selection score.
const uct::Policy kPolicy = SearchSettings().policy;

class NodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = tree.reset();
    std::array<std::uint8_t, 9> codes;
    // Code 36 + l is cell l of quadrant 4 (9 * 4 + l), so child 3 holds code 39 and Move(4, 3).
    for (int l = 0; l < 9; ++l) codes[static_cast<std::size_t>(l)] = static_cast<std::uint8_t>(36 + l);
    tree.addChildren(root, codes.data(), 9);
  }
  GameTree tree{1000};
  Node* root = nullptr;
};

TEST_F(NodeTest, UctIsInfiniteUnvisitedAndTheFormulaOnceVisited) {
  Node* child = root->getChild(0);
  for (int parentVisits : {0, 1, 2, 3, 10, 1000, 1 << 30}) {
    // incrementVisits adds a difference, so each pass sets the root's count to parentVisits while
    // the child stays at zero visits and must score infinity.
    root->incrementVisits(parentVisits - root->getNumVisits());
    EXPECT_EQ(uct::nodeScore(*child, kPolicy), std::numeric_limits<double>::infinity()) << parentVisits;
  }
  GameTree other(10);
  Node& orphan = *other.reset();  // no parent at all: still a score, never NaN
  EXPECT_EQ(uct::nodeScore(orphan, kPolicy), std::numeric_limits<double>::infinity());
  orphan.incrementVisits(3);
  EXPECT_FALSE(std::isnan(uct::nodeScore(orphan, kPolicy)));

  for (int parentVisits : {1, 2, 7, 100, 123456}) {
    for (int visits : {1, 2, 5, 99, 5000, 100000}) {
      if (visits > parentVisits) continue;
      for (int wins : {0, 1, visits / 2, visits}) {
        root->incrementVisits(parentVisits - root->getNumVisits());
        child->incrementVisits(visits - child->getNumVisits());
        child->incrementWins(wins - child->getNumWins());
        // For instance, 2 wins in 5 visits under 7 parent visits give 0.4 + exploration * sqrt(ln
        // 7 / 5), about 0.4 + 0.624 * exploration.
        const double expected =
            static_cast<double>(wins) / visits +
            kPolicy.exploration * std::sqrt(std::log(parentVisits) / visits);
        // Counts past the tables take their logarithm and square root from
        // a count's top bits: the exploration term is then within 0.2%.
        if (parentVisits < uct::kTableSize && visits < uct::kTableSize)
          EXPECT_DOUBLE_EQ(uct::nodeScore(*child, kPolicy), expected)
              << wins << '/' << visits << " of " << parentVisits;
        else
          EXPECT_NEAR(uct::nodeScore(*child, kPolicy), expected, 2e-3 * expected)
              << wins << '/' << visits << " of " << parentVisits;
        // Passing the parent's term, computed once, must give exactly the same score.
        EXPECT_EQ(uct::nodeScore(*child, kPolicy), uct::nodeScore(*child, uct::parentTerm(parentVisits, kPolicy), kPolicy));
      }
    }
  }
}

TEST_F(NodeTest, AChildAnswersForItsPosition) {
  const Node* child = root->getChild(3);
  EXPECT_EQ(child->getMove(), Move(4, 3));
  EXPECT_EQ(child->getPlayer(), 1);
  EXPECT_EQ(child->getNextQuadrant(), 3);
  EXPECT_EQ(child->getWinner(), 0);
  // Cell 3 sent the next move to quadrant 3, so quadrant 4 is closed to it.
  EXPECT_FALSE(child->isLegal(Move(4, 0)));
  EXPECT_TRUE(child->isLegal(Move(3, 3)));
  std::array<std::uint8_t, 81> line;
  ASSERT_EQ(child->line(line), 1u);
  EXPECT_EQ(line[0], 39);
}

}  // namespace
