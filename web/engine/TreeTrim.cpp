#include "TreeTrim.h"

#include <array>
#include <bit>

#include "GameTree.h"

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
  for (const Node& child : node->getChildren()) {
    freedBelow[static_cast<std::size_t>(smallest)] += 1;
    if (!child.hasNoChildren()) {
      const int b = bucketOf(child.getNumVisits());
      count(&child, b < smallest ? b : smallest, freedBelow);
    }
  }
}

void cut(GameTree& tree, Node* node, int below) {
  for (Node& child : node->getChildren()) {
    if (child.hasNoChildren()) continue;
    // A cut child stays, a leaf with the figures it had.
    if (bucketOf(child.getNumVisits()) < below) tree.clearChildren(&child);
    else cut(tree, &child, below);
  }
}

}  // namespace

std::uint64_t trimTree(GameTree& tree, Node* root, std::uint64_t wanted) {
  Histogram freedBelow{};
  for (const Node& child : root->getChildren())
    if (!child.hasNoChildren()) count(&child, bucketOf(child.getNumVisits()), freedBelow);
  // The lowest cut that frees enough: nodes counted under bucket b go at any cut above b.
  std::uint64_t freed = 0;
  int below = 0;
  while (below <= kBuckets && freed < wanted) freed += freedBelow[static_cast<std::size_t>(below++)];
  if (freed == 0) return 0;
  cut(tree, root, below);
  return freed;
}
