#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Move.h"
#include "Node.h"
#include "Search.h"
#include "SearchDriver.h"

// One move searched on several cores at once (root parallelism): the
// caller's search on the caller's tree, and threads - 1 helper searches, each
// with a node pool and a copy of the game's tree of its own, so that no two
// threads ever touch the same memory. The helpers follow the caller's root
// from move to move and keep their trees as the caller keeps its own. Each
// tree searches only its share of the root's moves, and the move is the best
// of the trees' most visited moves by value; a root with fewer moves than
// there are trees is not split, and the root children's visits of all trees
// are summed by move. Either way every tree then keeps that move (if it has
// it) for the deep phase. With one thread it is exactly the caller's search.
class ParallelSearch {
 public:
  // helperPoolNodes: each helper's pool. The helpers' generators start from
  // seeds drawn from main's tie-break state, so a seeded main search gives
  // seeded helpers.
  ParallelSearch(Search& main, int threads, std::uint64_t helperPoolNodes);
  ~ParallelSearch();
  ParallelSearch(const ParallelSearch&) = delete;
  ParallelSearch& operator=(const ParallelSearch&) = delete;

  int threads() const { return static_cast<int>(helpers_.size()) + 1; }
  Search& main() { return main_; }

  // getMove (SearchDriver.h) on every tree at once; the report's counters
  // and iterations are the sums of all searches, its free count the
  // caller's pool's.
  std::optional<Move> getMove(Node* root, double seconds, Disposal pruned, SearchReport& report);
  // searchUntilInput on every tree at once; inputWaiting is asked on the
  // calling thread only. Returns the iterations of all searches.
  std::uint64_t searchUntilInput(Node* root, const std::function<bool()>& inputWaiting);

  // Whether the helpers' pools hold discarded nodes, and freeing some of
  // them (at least budget nodes in all when that many wait).
  bool helpersHaveDiscards();
  void reclaimHelpers(std::uint64_t budget);

 private:
  struct Helper;
  // Brings every helper's current node to root's position, reusing what its
  // tree holds of it.
  void follow(Node* root, Disposal others);
  // Root splitting: every tree keeps only its share of
  // the root's moves; false, splitting nothing, when a root has fewer moves
  // than there are trees. After the broad phase, the best of the trees' most
  // visited moves by value.
  bool splitRoots(std::vector<std::unique_ptr<SearchDriver>>& drivers);
  // Without a split: the move with the most root visits summed over all
  // trees, the caller's own choice where counts are equal.
  Move mostVisitedOverall(std::vector<std::unique_ptr<SearchDriver>>& drivers) const;
  Move bestOfShares(std::vector<std::unique_ptr<SearchDriver>>& drivers) const;
  // After a split search: when keep is another tree's move, root's tree
  // keeps only keep, as a leaf with the figures of the tree that has it.
  void adoptChoice(std::vector<std::unique_ptr<SearchDriver>>& drivers, Node* root, const Move& keep,
                   Disposal pruned);
  // Runs work(i) for every search at once, i = 0 the caller's on this
  // thread, and waits for all of them.
  void onEveryThread(const std::function<void(std::size_t)>& work);

  Search& main_;
  std::vector<std::unique_ptr<Helper>> helpers_;
};
