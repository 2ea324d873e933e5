// Freeing off the clock: what the bot's search and moves throw away waits for
// GameTree::reclaim instead of being freed on the spot, so the time between a
// search's stop and its answer does not grow with the discarded part. The
// work is counted in nodes freed, never timed.

#include <map>

#include "Node.h"
#include "SearchTestSupport.h"

namespace searchtest {
namespace {

std::uint64_t subtreeSize(const Node* node) {
  std::uint64_t n = 1;
  for (const Node& c : node->getChildren()) n += subtreeSize(&c);
  return n;
}

std::uint64_t alive() { return consolePool().maxSize() - consolePool().size(); }

// Grows a tree below root with n search iterations.
void grow(Node* root, int n) {
  const SearchScope scope(consoleSearch(), root);
  for (int i = 0; i < n; ++i) select(root);
}

class DeferredFreeingTest : public SearchTest {};

// The console's search choosing a move with the pruned moves deferred.
Move deferredMove(Node* root) {
  SearchReport report;
  return getMove(consoleSearch(), root, 0.0, Disposal::deferred, report).value();
}

TEST_F(DeferredFreeingTest, DiscardFreesNothingUntilReclaimedThenEverythingInBoundedSteps) {
  Node* top = consoleTree().reset();
  grow(top, 20000);
  // Keep the least visited child: the big subtrees go to the reclaimer.
  const Node* small = top->getChild(0);
  for (const Node& c : top->getChildren())
    if (c.getNumVisits() < small->getNumVisits()) small = &c;
  std::uint64_t discarded = 0;
  for (const Node& c : top->getChildren())
    if (&c != small && !c.hasNoChildren()) discarded += subtreeSize(&c);
  ASSERT_GT(discarded, 1000u);
  const std::uint64_t before = alive();
  consoleTree().setChild(top, small->getMove(), Disposal::deferred);
  EXPECT_LE(before - alive(), 81u) << "discarding must not free the subtrees on the spot";
  EXPECT_TRUE(consoleTree().hasDiscards());

  std::uint64_t freed = 0;
  int calls = 0;
  while (consoleTree().hasDiscards()) {
    const std::uint64_t step = consoleTree().reclaim(100);
    EXPECT_LE(step, 100u + 81u);
    freed += step;
    ++calls;
  }
  EXPECT_EQ(freed, discarded);
  EXPECT_GT(calls, 5);
  EXPECT_EQ(subtreeSize(top), alive()) << "every node alive is in the tree again";
}

TEST_F(DeferredFreeingTest, DeferredMoveFreesOnlyLeafSiblingsAtOnce) {
  Node* top = consoleTree().reset();
  grow(top, 20000);
  const std::uint64_t before = alive();
  const Move kept = top->getChild(0)->getMove();
  const std::uint64_t keptSize = subtreeSize(top->getChild(0));

  consoleTree().setChild(top, kept, Disposal::deferred);
  EXPECT_LE(before - alive(), 81u) << "only childless siblings may be freed by the move itself";
  EXPECT_EQ(top->getNumChildren(), 1u);
  EXPECT_EQ(top->getChild(0)->getMove(), kept);

  consoleTree().reclaim(~std::uint64_t{0});
  EXPECT_FALSE(consoleTree().hasDiscards());
  EXPECT_EQ(alive(), 1 + keptSize);
}

TEST_F(DeferredFreeingTest, DeferredSearchLeavesThePrunedSubtreesForLater) {
  Node* top = consoleTree().reset();
  grow(top, 30000);
  std::map<int, std::uint64_t> sizeBefore;
  for (std::size_t i = 0; i < top->getNumChildren(); ++i)
    sizeBefore[top->getChild(i)->getMoveCode()] = subtreeSize(top->getChild(i));
  std::uint64_t allBefore = 0;
  for (const auto& [move, size] : sizeBefore) allBefore += size;

  const Move move = deferredMove(top);
  ASSERT_EQ(top->getNumChildren(), 1u);
  const std::uint64_t keptBefore = sizeBefore.at(move.code());

  // Every node of the pruned children, as they stood before the search (and
  // what the first search added to them), is still waiting.
  const std::uint64_t waiting = consoleTree().reclaim(~std::uint64_t{0});
  EXPECT_GE(waiting, allBefore - keptBefore);
  EXPECT_EQ(subtreeSize(top), alive());
}

TEST_F(DeferredFreeingTest, ImmediateSearchDiscardsNothing) {
  Node* top = consoleTree().reset();
  grow(top, 5000);
  getMove(top, 0.0);
  EXPECT_FALSE(consoleTree().hasDiscards());
  EXPECT_EQ(subtreeSize(top), alive());
}

TEST_F(DeferredFreeingTest, SearchOnAShortPoolReclaimsAndGoesOn) {
  Node* top = consoleTree().reset();
  grow(top, 5000);
  // Throw away all but one child, then leave the pool no room of its own.
  Node* keep = top->getChild(0);
  const Move kept = keep->getMove();
  consoleTree().setChild(top, kept, Disposal::deferred);
  leaveFreeNodes(50);
  Node* root = top->getChild(0);
  const int visitsBefore = root->getNumVisits();

  deferredMove(root);
  EXPECT_GT(root->getNumVisits(), visitsBefore + 200) << "the search must free discarded nodes and go on";
  consoleTree().reclaim(~std::uint64_t{0});
  EXPECT_EQ(subtreeSize(top), alive());
}

}  // namespace
}  // namespace searchtest
