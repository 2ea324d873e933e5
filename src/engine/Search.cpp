/*
 * Builds a search whose three generators all start from one seed, on a tree with its own pool or
 * one shared with another search, and makes its network evaluation state on demand.
 */
#include "Search.h"

#include "DefaultNetwork.h"
#include "NetworkLeaf.h"

Search::Search(SearchSettings s, std::uint64_t poolNodes, std::uint32_t seed)
    : settings(std::move(s)), tieBreak(seed), expansion(seed), playout(seed),
      tree_(poolNodes) {}

Search::Search(SearchSettings s, NodePool& sharedPool, std::uint32_t seed)
    : settings(std::move(s)), tieBreak(seed), expansion(seed), playout(seed), tree_(sharedPool) {}

Search::~Search() = default;

void Search::reseed(std::uint32_t seed) {
  tieBreak = seed;
  expansion.reseed(seed);
  playout.reseed(seed);
}

NetworkLeaf& Search::networkLeaf() {
  const nnue::Network& net = settings.network != nullptr ? *settings.network : nnue::defaultNetwork();
  // Rebuilt whenever settings.network names a different network than the one it was built for,
  // compared by address.
  if (!networkLeaf_ || &networkLeaf_->network() != &net) networkLeaf_ = std::make_unique<NetworkLeaf>(net);
  return *networkLeaf_;
}
