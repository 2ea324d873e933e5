// The network's verdicts for the search's priors: a position's verdict is the
// one a fresh sum gives, whichever root it is reached from, and the priors
// reach the children they are due.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "Game.h"
#include "NetworkFixtures.h"
#include "NetworkLeaf.h"
#include "NodePool.h"

namespace {

using nnue::testing::randomGame;
using nnue::testing::randomNetwork;

// A search of the empty board by that many iterations, every random source
// seeded with seed, after setUp(context) chose its knobs; its tree's top is
// the searched position.
template <class SetUp>
std::unique_ptr<Search> seededSearch(unsigned seed, int iterations, SetUp setUp) {
  auto search = std::make_unique<Search>(SearchSettings(), NodePool::kDefaultCapacity, seed);
  setUp(*search);
  Node* top = search->tree().reset();
  for (int i = 0; i < iterations; ++i) select(*search, top);
  return search;
}

// The visits, wins and ties of a node's children, summed.
struct ChildTotals {
  std::int64_t visits = 0;
  std::int64_t wins = 0;
  std::int64_t ties = 0;
};
ChildTotals childTotals(const Node& node) {
  ChildTotals t;
  for (std::size_t i = 0; i < node.getNumChildren(); ++i) {
    t.visits += node.getChild(i)->getNumVisits();
    t.wins += node.getChild(i)->getNumWins();
    t.ties += node.getChild(i)->getNumTies();
  }
  return t;
}

TEST(NetworkLeaf, VerdictFromTheRootEqualsAFreshSumAtTheLeaf) {
  const auto net = randomNetwork(3);
  NetworkLeaf leaf(*net);
  for (unsigned seed = 1; seed <= 6; ++seed) {
    const std::vector<Position> game = randomGame(seed);
    // Roots at several depths, leaves from one ply below to the end.
    for (std::size_t r = 0; r + 1 < game.size(); r += 7) {
      leaf.begin(game[r]);
      for (std::size_t l = r + 1; l < game.size(); ++l) {
        if (game[l].winner != 0) continue;
        nnue::Accumulator fresh;
        fresh.refresh(*net, game[l]);
        const nnue::Evaluation expected = nnue::evaluatePortable(*net, fresh, game[l].playerToMove());
        EXPECT_EQ(leaf.verdict(game[l]).logits, expected.logits) << "seed " << seed << " root " << r << " leaf " << l;
      }
    }
  }
}

TEST(NetworkLeaf, ChildVerdictsOneMoveFromTheirNodeEqualVerdictsFromTheRoot) {
  const auto net = randomNetwork(4);
  NetworkLeaf leaf(*net);
  for (unsigned seed = 1; seed <= 4; ++seed) {
    const std::vector<Position> game = randomGame(seed);
    for (std::size_t r = 0; r + 1 < game.size(); r += 9) {
      leaf.begin(game[r]);
      // Nodes from the root itself down; every legal child of each.
      for (std::size_t n = r; n < game.size(); n += 3) {
        if (game[n].winner != 0) continue;
        leaf.beginChildren(game[n]);
        for (int m = 0; m < 81; ++m) {
          if (!game[n].isLegal(m / 9, m % 9)) continue;
          Position child = game[n];
          child.play(m / 9, m % 9);
          if (child.winner != 0) continue;
          EXPECT_EQ(leaf.childVerdict(child, m / 9, m % 9).logits, leaf.verdict(child).logits)
              << "seed " << seed << " root " << r << " node " << n << " move " << m;
        }
      }
    }
  }
}

// Priors arrive once, when the root's own visits reach priorAt: every child
// gets priorVisits results, here all wins for its mover, since the network
// is sure the side to move loses. Up to then the search is the same as
// without priors.
TEST(NetworkLeaf, PriorsGiveEachChildItsResultsOnceTheParentHasItsVisits) {
  auto losing = std::make_shared<nnue::Network>();
  losing->outputBias[nnue::kLoss] = 40 * nnue::kOutputScale;
  constexpr int kAt = 6;
  constexpr int kPrior = 10;
  const auto searched = [&](unsigned seed, int priorVisits, int iterations) {
    return seededSearch(seed, iterations, [&](Search& search) {
      search.settings.network = losing;
      search.settings.priorVisits = priorVisits;
      search.settings.priorAt = kAt;
    });
  };
  const auto childSums = [&](int priorVisits, int iterations) {
    return childTotals(*searched(8, priorVisits, iterations)->tree().top());
  };
  EXPECT_EQ(childSums(kPrior, kAt).visits, childSums(0, kAt).visits);
  EXPECT_EQ(childSums(kPrior, kAt).wins, childSums(0, kAt).wins);
  const ChildTotals with = childSums(kPrior, kAt + 1);
  const ChildTotals without = childSums(0, kAt + 1);
  EXPECT_EQ(with.visits - without.visits, 81 * kPrior);
  // The last iteration's own result may differ by one.
  EXPECT_NEAR(static_cast<double>(with.wins - without.wins), 81.0 * kPrior, 1.0);
  EXPECT_EQ(childSums(kPrior, 200).visits - childSums(0, 200).visits, 81 * kPrior);

  // Below the root too: a node's children hold its own visits less the one
  // that judged it as a leaf, plus the priors exactly when its own visits
  // passed priorAt. Early in the game no node is decided, so every child
  // gets them.
  const auto search = searched(9, kPrior, 3000);
  const Node* top = search->tree().top();
  int withPriors = 0;
  const auto check = [&](const auto& self, const Node* node, bool gotPriors) -> void {
    const std::int32_t own = node->getNumVisits() - (gotPriors ? kPrior : 0);
    if (node->hasNoChildren()) return;
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < node->getNumChildren(); ++i) sum += node->getChild(i)->getNumVisits();
    const auto children = static_cast<std::int64_t>(node->getNumChildren());
    const std::int64_t priors = own > kAt ? kPrior * children : 0;
    // A child first reached after its priors is expanded at once, without a
    // result of its own, so its children hold all of its own visits.
    EXPECT_GE(sum - priors, own - 1);
    EXPECT_LE(sum - priors, own);
    withPriors += priors > 0 ? 1 : 0;
    for (std::size_t i = 0; i < node->getNumChildren(); ++i) self(self, node->getChild(i), own > kAt);
  };
  for (std::size_t i = 0; i < top->getNumChildren(); ++i) check(check, top->getChild(i), true);
  EXPECT_GT(withPriors, 20);
}

// A node with more children than priorWide gets its priors as soon as it
// has children (its second visit), not at priorAt: the root of the empty
// board (81 children) at the third iteration, and below it every node by
// the rule its own count of children sets.
TEST(NetworkLeaf, WideNodesGetTheirPriorsAsSoonAsTheyHaveChildren) {
  constexpr int kAt = 16;
  constexpr int kPrior = 10;
  const auto searched = [&](int priorVisits, int iterations) {
    return seededSearch(5, iterations, [&](Search& search) {
      search.settings.priorVisits = priorVisits;
      search.settings.priorAt = kAt;
      search.settings.priorWide = 9;
    });
  };
  const auto childVisits = [&](int priorVisits, int iterations) {
    return childTotals(*searched(priorVisits, iterations)->tree().top()).visits;
  };
  EXPECT_EQ(childVisits(kPrior, 2), childVisits(0, 2));
  EXPECT_EQ(childVisits(kPrior, 3) - childVisits(0, 3), 81 * kPrior);

  const auto search = searched(kPrior, 3000);
  const Node* top = search->tree().top();
  int wide = 0;
  int narrow = 0;
  // A node arriving with priorAt own visits gives the priors and counts one
  // more, so a node holds them once its own visits pass priorAt.
  const auto check = [&](const auto& self, const Node* node, bool gotPriors) -> void {
    const std::int32_t own = node->getNumVisits() - (gotPriors ? kPrior : 0);
    if (node->hasNoChildren()) return;
    const auto children = static_cast<std::int64_t>(node->getNumChildren());
    const std::int32_t at = children > 9 ? kWidePriorAt : kAt;
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < node->getNumChildren(); ++i) sum += node->getChild(i)->getNumVisits();
    const std::int64_t priors = own > at ? kPrior * children : 0;
    EXPECT_GE(sum - priors, own - 1);
    EXPECT_LE(sum - priors, own);
    if (priors > 0) ++(children > 9 ? wide : narrow);
    for (std::size_t i = 0; i < node->getNumChildren(); ++i) self(self, node->getChild(i), own > at);
  };
  // The root counts all its visits as its own.
  check(check, top, false);
  EXPECT_GT(narrow, 20);
  EXPECT_GT(wide, 0);
}

// The priors are the network's verdict in its own proportions: logits of 2
// for a loss and 0 for the others give each child e^2 / (e^2 + 2) = 0.787
// of its prior results as wins for its mover and 1 / (e^2 + 2) as ties.
TEST(NetworkLeaf, PriorsGiveResultsInTheVerdictsProportions) {
  auto net = std::make_shared<nnue::Network>();
  net->outputBias[nnue::kLoss] = 2 * nnue::kOutputScale;
  constexpr int kAt = 4;
  constexpr int kPrior = 100;
  const auto childSums = [&](int priorVisits) {
    return childTotals(*seededSearch(3, kAt + 1, [&](Search& search) {
      search.settings.network = net;
      search.settings.priorVisits = priorVisits;
      search.settings.priorAt = kAt;
    })->tree().top());
  };
  const ChildTotals without = childSums(0);
  const ChildTotals with = childSums(kPrior);
  const double e = std::exp(2.0);
  // The last iteration's own result may differ by one.
  EXPECT_NEAR(static_cast<double>(with.wins - without.wins), 81.0 * std::lround(kPrior * e / (e + 2)), 1.0);
  EXPECT_NEAR(static_cast<double>(with.ties - without.ties), 81.0 * std::lround(kPrior / (e + 2)), 1.0);
}

}  // namespace
