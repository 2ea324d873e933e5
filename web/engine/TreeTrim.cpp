#include "TreeTrim.h"

#include <array>
#include <bit>

#include "Node.h"

namespace {

// Visit counts in buckets of a quarter of a power of two: fine enough that
// a cut frees not much more than asked, coarse enough for a small histogram.
constexpr int kBuckets = 4 * 33;

int bucketOf(std::int32_t visits) {
  const auto x = static_cast<std::uint32_t>(visits < 0 ? 0 : visits) + 1u;
  const int width = std::bit_width(x);  // 1-32
  const std::uint32_t top = width >= 3 ? (x >> (width - 3)) & 3u : (x << (3 - width)) & 3u;
  return 4 * width + static_cast<int>(top);
}

using Histogram = std::array<std::uint64_t, kBuckets + 1>;

// Counts every node below node's children under the smallest bucket on its
// path from there: the node is freed by a cut at any bucket above that one.
void count(const Node* node, int smallest, Histogram& freedBelow) {
  for (std::size_t i = 0; i < node->getNumChildren(); ++i) {
    const Node* child = node->getChild(i);
    if (child == nullptr) continue;
    freedBelow[static_cast<std::size_t>(smallest)] += 1;
    if (!child->hasNoChildren()) {
      const int b = bucketOf(child->getNumVisits());
      count(child, b < smallest ? b : smallest, freedBelow);
    }
  }
}

// Makes node a leaf in its own slot, with the figures it had.
void makeLeaf(Node* node) {
  const std::int32_t visits = node->getNumVisits();
  const std::int32_t wins = node->getNumWins();
  const std::int32_t ties = node->getNumTies();
  const uct::Proof proof = node->getProof();
  const Move move = node->getMove();
  node->init(move.global, move.local, node->getParent(), false);  // frees the subtree
  node->incrementVisits(visits);
  node->incrementWins(wins);
  node->incrementTies(ties);
  node->setProof(proof);
}

void cut(Node* node, int below) {
  for (std::size_t i = 0; i < node->getNumChildren(); ++i) {
    Node* child = node->getChild(i);
    if (child == nullptr || child->hasNoChildren()) continue;
    if (bucketOf(child->getNumVisits()) < below) makeLeaf(child);
    else cut(child, below);
  }
}

}  // namespace

std::uint64_t trimTree(Node* root, std::uint64_t wanted) {
  Histogram freedBelow{};
  for (std::size_t i = 0; i < root->getNumChildren(); ++i) {
    const Node* child = root->getChild(i);
    if (child != nullptr && !child->hasNoChildren()) count(child, bucketOf(child->getNumVisits()), freedBelow);
  }
  // The lowest cut that frees enough: nodes counted under bucket b go at any cut above b.
  std::uint64_t freed = 0;
  int below = 0;
  while (below <= kBuckets && freed < wanted) freed += freedBelow[static_cast<std::size_t>(below++)];
  if (freed == 0) return 0;
  cut(root, below);
  return freed;
}
