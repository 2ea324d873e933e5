#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <limits>
#include <optional>

#include "Move.h"
#include "Node.h"
#include "Search.h"
#include "StepClock.h"

// Free nodes the pool must keep for a search iteration to run: the largest
// number of children one expansion can make.
inline constexpr std::uint64_t kFreeNodeThreshold = 81;
// Iterations every search phase runs before it looks at the clock, so that
// even a zero thinking time answers from a searched tree.
inline constexpr std::uint64_t kMinIterations = 256;
// The clock (and a stop rule) is looked at once per this many iterations:
// cheap, and still well under a millisecond between looks.
inline constexpr std::uint64_t kClockInterval = 64;
// Discarded nodes freed at a time when the pool runs short during a search:
// a fraction of a millisecond of work between two looks at the clock.
inline constexpr std::uint64_t kReclaimChunk = 16384;
// Longest thinking time taken literally (a year); beyond it the pool bounds
// the search.
inline constexpr double kLongestThinkingSeconds = 365.0 * 24 * 3600;

// What a run of the driver is for and what ends it besides a full pool.
struct SearchLimits {
  // Thinking time from the start; NaN, zero and negative: the minimal search.
  double seconds = std::numeric_limits<double>::infinity();
  // A move search: a move that wins the game at once is the answer without
  // searching, and the broad search (settings.firstSearchShare of the time)
  // is followed by a deeper one on the chosen move alone, the others going
  // back to the pool. Otherwise one phase searches root as it is.
  bool chooseMove = true;
  // How the pruned moves go back to the pool (see Node::setChild).
  Disposal pruned = Disposal::immediate;
  // Asked with the clock, after the minimal search: true ends the run (the
  // opponent's move has come, another thread has decided).
  std::function<bool()> stop;
  // Called when the pool runs short with no discarded nodes left to free:
  // true when it made room and the search may go on (a caller that trims
  // its tree), false to end the phase. None: the phase ends.
  std::function<bool()> makeRoom;
};

// Why a move search gave no move: the root ended up unvisited or without
// children (the pool had no room for them), or an iteration reached an
// unfinished position without a legal move, which no game reaches.
enum class SearchFailure { noMove, noChildren };

// One resumable search loop: begin with a root and its limits, step it (in
// one go, or in slices for a caller that must answer in between), choose,
// finish with a report. It never prints. Every step runs with the search's
// pool current on the calling thread.
class SearchDriver {
 public:
#ifdef UTTT_STEP_CLOCK
  using Clock = StepClock;  // searches replay exactly (see StepClock.h)
#else
  using Clock = std::chrono::steady_clock;
#endif
  enum class Phase { broad, deep, done };

  // Begins: for a move search, looks for a move that wins at once (which
  // ends the run before any iteration); then resets the search's counters.
  SearchDriver(Search& search, Node* root, SearchLimits limits);

  // Runs iterations of the current phase until it ends (its deadline, the
  // stop rule, a full pool with nothing left to reclaim, or counts about to
  // outgrow 32 bits at the tree's top) or until
  // sliceEnd has passed (looked at with the clock). Returns true when the
  // phase has ended.
  bool step(Clock::time_point sliceEnd = Clock::time_point::max());
  Phase phase() const { return phase_; }
  bool done() const { return phase_ == Phase::done; }

  // At the end of the broad phase of a move search: the move to keep (the
  // most visited child, as the root's visits sorted say), and keeping it,
  // which gives every other child back to the pool and starts the deep
  // phase. Several threads' drivers agree on one move by keepOnly alone.
  Move broadChoice() const;
  void keepOnly(const Move& move);

  // Steps every phase to its end, keeping the broad phase's own choice.
  void run();

  const std::optional<Move>& winAtOnce() const { return winAtOnce_; }
  std::uint64_t iterations() const { return iterations_; }
  bool poolFull() const { return poolFull_; }
  // Why the search could not go on, if it could not (see SearchFailure).
  std::optional<SearchFailure> failure() const { return failure_; }
  bool pruned() const { return pruned_; }
  // Free nodes right after pruning.
  std::uint64_t freeAfterPruning() const { return freeAfterPruning_; }
  Search& search() { return search_; }
  Node* root() const { return root_; }

 private:
  Clock::time_point deadlineAfter(double seconds) const;

  Search& search_;
  Node* root_;
  Position rootPosition_;
  SearchLimits limits_;
  Phase phase_ = Phase::broad;
  Clock::time_point start_;
  Clock::time_point phaseEnd_;
  std::uint64_t phaseIterations_ = 0;
  std::uint64_t iterations_ = 0;
  // Iterations the tree's counts still had room for at the start.
  std::uint64_t countRoom_ = 0;
  bool poolFull_ = false;
  std::optional<SearchFailure> failure_;
  bool pruned_ = false;
  std::uint64_t freeAfterPruning_ = 0;
  std::optional<Move> winAtOnce_;
};

// What one move search did, for the caller to show: whether it searched
// (not for a game-winning move), whether it got as far as pruning and the
// free nodes then, the counters of the search and the sum of the root
// children's wins at the end.
struct SearchReport {
  bool searched = false;
  bool pruned = false;
  std::uint64_t freeAfterPruning = 0;
  SearchCounters counters;
  double childWinsSum = 0;
  std::uint64_t iterations = 0;
  // Set when no move came of the search.
  std::optional<SearchFailure> failure;
};

// Chooses the move in root's position (not finished) by a whole move search
// (see SearchLimits): nullopt, with the report's failure saying why, when
// the search gave none. The report goes to the caller, its free count set
// even then.
std::optional<Move> getMove(Search& search, Node* root, double seconds, Disposal pruned, SearchReport& report);

// Searches root's position while the opponent thinks (pondering): until
// inputWaiting() says the opponent's move has come, asked about every 64
// iterations, or the pool is full with nothing left to reclaim. Nothing when
// input already waits. The tree it grows is the next search's when the
// opponent plays into it. Expects root not finished; returns the iterations.
std::uint64_t searchUntilInput(Search& search, Node* root, const std::function<bool()>& inputWaiting);

// The move of node's most visited child, equal counts decided by
// tieBreakDraw(); the sum of the children's wins goes to winsSum. Expects
// children; when no draw takes a child with zero visits, the first child is
// chosen.
Move getChildVisitedMost(Search& search, Node* node, double& winsSum);

// Sorting predicate: true when a has more visits than b.
bool visitSort(const Node* a, const Node* b);
