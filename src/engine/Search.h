#pragma once

#include <cstdint>
#include <memory>

#include "CRandom.h"
#include "GameTree.h"
#include "Random.h"
#include "SearchSettings.h"

class Node;
class NetworkLeaf;

// Results back-propagated in one search: player 1 wins, player 2 wins, ties.
struct SearchCounters {
  std::int32_t p1Wins = 0;
  std::int32_t p2Wins = 0;
  std::int32_t ties = 0;
};

// Results kept for the positions above the search root while a search runs
// (see SearchScope).
struct AboveRoot {
  Node* root = nullptr;
  std::int32_t visits = 0;
  std::int32_t ties = 0;
  std::int32_t winsOfRootMover = 0;  // wins of the player who made the root's move
  std::int32_t winsOfOther = 0;
};

// One search: its settings, its game tree, its random generators, its
// counters, the results waiting for the positions above its root, and the
// network's state for its priors. Nothing a search changes is shared with
// another, so searches in several threads each work on their own.
class Search {
 public:
  // A search with a tree of its own in a pool of poolNodes nodes (empty
  // until a front end starts a game on it), every generator started from
  // seed (see reseed).
  explicit Search(SearchSettings settings = SearchSettings(),
                  std::uint64_t poolNodes = NodePool::kDefaultCapacity, std::uint32_t seed = 0);
  // A search whose tree's nodes live in another search's pool (see
  // GameTree), which must outlive it.
  Search(SearchSettings settings, NodePool& sharedPool, std::uint32_t seed);
  ~Search();
  Search(const Search&) = delete;
  Search& operator=(const Search&) = delete;

  // How the search plays. Change it only between searches.
  SearchSettings settings;
  // The 32-bit linear congruential generator of every random tie-break.
  std::uint32_t tieBreak;
  // The draw of the child an expansion plays out first.
  CRandom expansion;
  // The random playouts' moves.
  Random playout;
  SearchCounters counters;
  AboveRoot above;

  // The tree the search grows: every node it searches from is one of it.
  GameTree& tree() { return tree_; }
  NodePool& pool() { return tree_.pool(); }
  // Starts all three generators from one seed: the tie-breaks at seed,
  // expansion as srand(seed) would, the playouts at Random(seed).
  void reseed(std::uint32_t seed);
  // The network evaluation's per-search state for settings.network (when
  // null, the built-in network of the search's shape), made on first use.
  NetworkLeaf& networkLeaf();

 private:
  GameTree tree_;
  std::unique_ptr<NetworkLeaf> networkLeaf_;
};

// One step of the tie-break generator (state * 214013 + 2531011, mod 2^32).
// Returns true ("take") when bit 16 of the new state is set. Inline: the scan
// draws once per equal score, which is every unvisited child.
inline bool tieBreakDraw(Search& search) {
  search.tieBreak = search.tieBreak * 214013u + 2531011u;
  return (search.tieBreak & 0x10000u) != 0;
}
