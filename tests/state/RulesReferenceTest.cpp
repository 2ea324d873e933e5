#include <gtest/gtest.h>

#include <array>
#include <random>

#include "GameTree.h"
#include "ReferenceRules.h"

namespace {

// One game played through a tree and through the reference side by side.
struct Track {
  GameTree tree{200};
  Node* node = tree.reset();
  reference::Game game;
};

TEST(RulesReference, RandomGamesThroughPlayAgreeAfterEveryMove) {
  std::mt19937 rng(20240611);
  for (int pair = 0; pair < 1000; ++pair) {
    std::array<Track, 2> tracks;
    bool going = true;
    while (going) {
      going = false;
      for (Track& t : tracks) {
        ASSERT_TRUE(reference::matchesReference(*t.node, t.game));
        if (t.game.winner() != 0) continue;
        going = true;
        const auto [g, l] = reference::randomMove(t.game, rng);
        Node* parent = t.node;
        t.node = t.tree.play(Move(g, l));
        ASSERT_EQ(parent->getNumChildren(), 1u);
        ASSERT_EQ(t.node->getParent(), parent);
        t.game.play(g, l);
      }
    }
    for (Track& t : tracks) {
      t.tree.clear();
      EXPECT_EQ(t.tree.pool().size(), t.tree.pool().maxSize());
    }
  }
}

// Expansion the way the search does it: every legal move of the position
// becomes a child, in the reference's order; the siblings of the move played
// go back to the pool and their memory comes back as other positions.
TEST(RulesReference, ExpandedChildrenAgreeWithTheReferencesMoves) {
  std::mt19937 rng(77);
  GameTree tree(2000);
  for (int n = 0; n < 300; ++n) {
    Node* node = tree.reset();
    reference::Game game;
    while (game.winner() == 0) {
      const auto legal = game.legalMoves();
      std::array<std::uint8_t, 81> codes;
      const unsigned k = node->position().legalMoves(codes);
      ASSERT_EQ(k, legal.size());
      for (unsigned i = 0; i < k; ++i) ASSERT_EQ(Move::fromCode(codes[i]), Move(legal[i].first, legal[i].second));
      tree.addChildren(node, codes.data(), k);
      for (int probe = 0; probe < 3; ++probe) {
        const std::size_t i = rng() % legal.size();
        reference::Game after = game;
        after.play(legal[i].first, legal[i].second);
        ASSERT_EQ(node->getChild(i)->getParent(), node);
        ASSERT_TRUE(reference::matchesReference(*node->getChild(i), after));
      }
      const std::size_t pick = rng() % legal.size();
      Node* kept = node->getChild(pick);
      ASSERT_EQ(tree.setChild(node, Move(legal[pick].first, legal[pick].second)), kept);
      ASSERT_EQ(node->getNumChildren(), 1u);
      node = kept;
      game.play(legal[pick].first, legal[pick].second);
      ASSERT_TRUE(reference::matchesReference(*node, game));
    }
    std::array<std::uint8_t, 81> none;
    EXPECT_EQ(node->position().legalMoves(none), 0u);
  }
}

}  // namespace
