#include "GameTree.h"

#include <gtest/gtest.h>

#include <array>
#include <new>
#include <sstream>
#include <vector>

#include "ReferenceRules.h"

namespace {

// Gives node one child per legal move of its position, as expansion does.
void expandAll(GameTree& tree, Node* node) {
  std::array<std::uint8_t, 81> codes;
  tree.addChildren(node, codes.data(), node->position().legalMoves(codes));
}

// A node's links: each child's parent is the node, one ply deeper, and the
// children are side by side.
void expectLinked(const Node* node) {
  for (std::size_t i = 0; i < node->getNumChildren(); ++i) {
    const Node* child = node->getChild(i);
    EXPECT_EQ(child, node->getChild(0) + i);
    EXPECT_EQ(child->getParent(), node);
    EXPECT_EQ(child->getDepth(), node->getDepth() + 1);
    expectLinked(child);
  }
}

TEST(GameTree, ChildrenAreARunInMoveOrderLinkedToTheirParent) {
  GameTree tree(1000);
  EXPECT_EQ(tree.top(), nullptr);
  Node* top = tree.reset();
  EXPECT_EQ(tree.current(), top);
  EXPECT_EQ(top->getParent(), nullptr);
  EXPECT_EQ(top->getPlayer(), 2);
  expandAll(tree, top);
  ASSERT_EQ(top->getNumChildren(), 81u);
  EXPECT_TRUE(top->hasEveryMove());
  for (int code = 0; code < 81; ++code) EXPECT_EQ(top->getChild(static_cast<std::size_t>(code))->getMoveCode(), code);
  expandAll(tree, top->getChild(40));
  EXPECT_EQ(top->getChild(40)->getNumChildren(), 8u);
  expectLinked(top);
  EXPECT_EQ(tree.pool().size(), 1000u - 1 - 81 - 8);
  EXPECT_THROW(expandAll(tree, top), std::logic_error);  // children already
}

TEST(GameTree, SetChildKeepsTheMovesSubtreeAndGivesBackTheRest) {
  GameTree tree(1000);
  Node* top = tree.reset();
  expandAll(tree, top);
  Node* kept = top->getChild(36);  // (4, 0)
  expandAll(tree, kept);           // nine moves in quadrant 0
  kept->incrementVisits(3);
  kept->incrementWins(1);
  const std::uint64_t free = tree.pool().size();

  Node* child = tree.setChild(top, Move(4, 0));
  EXPECT_EQ(child, kept);  // kept where it was, with its figures and subtree
  ASSERT_EQ(top->getNumChildren(), 1u);
  EXPECT_FALSE(top->hasEveryMove());
  EXPECT_EQ(kept->getNumVisits(), 3);
  EXPECT_EQ(kept->getNumChildren(), 9u);
  EXPECT_EQ(tree.pool().size(), free + 80);
  expectLinked(top);

  // No child for the move: a fresh one replaces all nine.
  Node* fresh = tree.setChild(kept, Move(0, 8));
  EXPECT_EQ(kept->getNumChildren(), 1u);
  EXPECT_EQ(tree.pool().size(), free + 80 + 9 - 1);
  reference::Game game;
  game.play(4, 0);
  game.play(0, 8);
  EXPECT_TRUE(reference::matchesReference(*fresh, game));
  EXPECT_THROW(tree.setChild(fresh, Move(9, 0)), std::out_of_range);
}

TEST(GameTree, AShortPoolAddsNothingAndLeavesTheNodeUsable) {
  GameTree tree(5);
  Node* top = tree.reset();
  const std::array<std::uint8_t, 5> codes = {36, 37, 38, 39, 40};
  EXPECT_THROW(tree.addChildren(top, codes.data(), 5), std::bad_alloc);
  EXPECT_TRUE(top->hasNoChildren());
  tree.addChildren(top, codes.data(), 4);
  EXPECT_EQ(tree.pool().size(), 0u);
  // A move a node has no child for needs a new node: none is free, and the
  // node stays as it was.
  Node* child = top->getChild(0);
  EXPECT_THROW(tree.setChild(child, Move(0, 0)), std::bad_alloc);
  EXPECT_TRUE(child->hasNoChildren());
  // Playing one of top's moves gives back its siblings, which makes room.
  EXPECT_EQ(tree.setChild(top, Move(8, 8))->getMove(), Move(8, 8));
  EXPECT_EQ(tree.pool().size(), 3u);
}

// Deferred freeing gives back exactly what immediate freeing would, a
// bounded amount at a time, and reset takes what still waits.
TEST(GameTree, DiscardedSubtreesComeBackThroughReclaim) {
  for (const Disposal disposal : {Disposal::immediate, Disposal::deferred}) {
    GameTree tree(100000);
    Node* top = tree.reset();
    expandAll(tree, top);
    for (Node& child : top->getChildren()) expandAll(tree, &child);
    const std::uint64_t used = tree.pool().maxSize() - tree.pool().size();
    // Each first move leaves 9 moves in the quadrant it sends to, 8 when that is its own.
    ASSERT_EQ(used, 1u + 81 + 9 * 8 + 72 * 9);
    tree.setChild(top, Move(0, 0), disposal);
    const std::uint64_t kept = 1 + 1 + top->getChild(0)->getNumChildren();
    if (disposal == Disposal::immediate) {
      EXPECT_FALSE(tree.hasDiscards());
      EXPECT_EQ(tree.pool().maxSize() - tree.pool().size(), kept);
      continue;
    }
    EXPECT_TRUE(tree.hasDiscards());
    std::uint64_t freed = 0;
    while (tree.hasDiscards()) {
      const std::uint64_t now = tree.reclaim(50);
      EXPECT_GE(now, 1u);
      EXPECT_LE(now, 50u + 81);
      freed += now;
    }
    EXPECT_EQ(tree.pool().maxSize() - tree.pool().size(), kept);
    EXPECT_EQ(freed, used - kept);
  }
}

TEST(GameTree, PlayAndFollowReuseTheLineAndStartAfreshOffIt) {
  GameTree tree(10000);
  Node* top = tree.reset();
  expandAll(tree, top);
  Node* centre = tree.play(Move(4, 4));
  EXPECT_EQ(tree.current(), centre);
  expandAll(tree, centre);
  const std::array<std::uint8_t, 3> line = {40, 36, 4};
  Node* reached = tree.follow(line);
  EXPECT_EQ(tree.top(), top);
  EXPECT_EQ(reached->getParent()->getParent(), centre);  // the same tree, grown
  std::ostringstream record;
  reached->printTrace(record);
  EXPECT_EQ(record.str(), "44 40 04");
  // Another line: the tree starts over.
  const std::array<std::uint8_t, 1> other = {0};
  Node* again = tree.follow(other);
  EXPECT_EQ(again->getMove(), Move(0, 0));
  EXPECT_EQ(tree.pool().maxSize() - tree.pool().size(), 2u);
  tree.clear();
  EXPECT_EQ(tree.top(), nullptr);
  EXPECT_EQ(tree.pool().size(), tree.pool().maxSize());
}

// Root splitting keeps every shares-th child: kept children move down the
// run and their own children must follow them.
TEST(GameTree, KeepShareCompactsTheRunAndRelinksGrandchildren) {
  GameTree tree(10000);
  Node* top = tree.reset();
  expandAll(tree, top);
  for (std::size_t i : {0u, 3u, 4u, 80u}) {
    expandAll(tree, top->getChild(i));
    top->getChild(i)->incrementVisits(static_cast<std::int32_t>(i) + 1);
  }
  tree.keepShare(top, 2, 1);  // the odd codes
  ASSERT_EQ(top->getNumChildren(), 40u);
  for (std::size_t i = 0; i < 40; ++i) EXPECT_EQ(top->getChild(i)->getMoveCode(), static_cast<int>(2 * i + 1));
  EXPECT_EQ(top->getChild(1)->getNumVisits(), 4);  // code 3, with its children
  EXPECT_EQ(top->getChild(1)->getNumChildren(), 9u);
  expectLinked(top);
  EXPECT_EQ(tree.pool().maxSize() - tree.pool().size(), 1u + 40 + 9);
}

TEST(GameTree, ClearChildrenKeepsTheNodesFigures) {
  GameTree tree(1000);
  Node* top = tree.reset();
  expandAll(tree, top);
  Node* child = top->getChild(10);
  expandAll(tree, child);
  child->incrementVisits(7);
  child->setProof(uct::Proof::moverWins);
  tree.clearChildren(child);
  EXPECT_TRUE(child->hasNoChildren());
  EXPECT_EQ(child->getNumVisits(), 7);
  EXPECT_EQ(child->getProof(), uct::Proof::moverWins);
  EXPECT_EQ(tree.pool().maxSize() - tree.pool().size(), 82u);
}

// Two trees in one pool: each takes and gives back only its own nodes.
TEST(GameTree, TreesCanShareOnePool) {
  GameTree first(1000);
  GameTree second(first.pool());
  expandAll(first, first.reset());
  expandAll(second, second.reset());
  EXPECT_EQ(first.pool().size(), 1000u - 2 * 82);
  second.clear();
  EXPECT_EQ(first.pool().size(), 1000u - 82);
  EXPECT_EQ(first.top()->getNumChildren(), 81u);
}

}  // namespace
