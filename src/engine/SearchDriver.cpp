#include "SearchDriver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <ostream>

#include "Backpropagation.h"
#include "Descent.h"
#include "NodePool.h"
#include "WinFinder.h"

namespace {

// Iterations a tree's counts have room for: every result of a search
// reaches its root, whose counts (visits, and the priors a child gets on
// top of its own) must stay within 32 bits. (The positions
// above the root keep what fits; see flushAboveRoot.)
std::uint64_t countRoom(const Search& search, const Node* root) {
  const std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} - search.settings.priorVisits - 65536;
  const std::int64_t used = root->getNumVisits();
  return limit > used ? static_cast<std::uint64_t>(limit - used) : 0;
}

// The first of node's children sorted by visits (an unstable sort: among
// equal counts, the one it happens to put first). Expects children.
const Node* mostVisited(const Node& node) {
  std::array<const Node*, 81> sorted{};
  const std::size_t n = node.getNumChildren();
  for (std::size_t i = 0; i < n; ++i) sorted[i] = node.getChild(i);
  std::sort(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(n), visitSort);
  return sorted[0];
}

}  // namespace

SearchDriver::SearchDriver(Search& search, Node* root, SearchLimits limits)
    : search_(search), root_(root), rootPosition_(root->position()), limits_(std::move(limits)) {
  if (limits_.chooseMove) {
    if (std::unique_ptr<Move> win = isWin(root_)) {
      winAtOnce_ = *win;
      phase_ = Phase::done;
      return;
    }
  }
  search_.counters = SearchCounters{};
  countRoom_ = countRoom(search_, root_);
  start_ = Clock::now();
  const double budget = limits_.seconds > 0 ? limits_.seconds : 0.0;
  phaseEnd_ = deadlineAfter(limits_.chooseMove ? budget * search_.settings.firstSearchShare : budget);
}

SearchDriver::Clock::time_point SearchDriver::deadlineAfter(double seconds) const {
  if (!(seconds > 0)) seconds = 0;  // NaN and negative times: minimal search
  seconds = std::min(seconds, kLongestThinkingSeconds);
  return start_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

bool SearchDriver::step(Clock::time_point sliceEnd) {
  if (phase_ == Phase::done) return true;
  GameTree& tree = search_.tree();
  const SearchScope scope(search_, root_);
  NodePool& pool = search_.pool();
  // The phase is over at its deadline or by the stop rule, after the minimum.
  auto phaseOver = [this] {
    return phaseIterations_ >= kMinIterations && (Clock::now() >= phaseEnd_ || (limits_.stop && limits_.stop()));
  };
  bool over = false;
  for (;;) {
    if (pool.size() <= kFreeNodeThreshold) {
      if (!tree.hasDiscards()) {
        if (limits_.makeRoom && limits_.makeRoom()) continue;
        poolFull_ = true;
        over = true;
        break;
      }
      tree.reclaim(kReclaimChunk);
      if (phaseOver()) {
        over = true;
        break;
      }
      continue;
    }
    if (iterations_ >= countRoom_) {
      over = true;
      break;
    }
    if (!select(search_, root_, rootPosition_)) {
      failure_ = SearchFailure::noChildren;
      phase_ = Phase::done;
      return true;
    }
    ++phaseIterations_;
    ++iterations_;
    // More iterations than the pool has nodes: a proven root grows no tree.
    // (A caller that makes room has its clock end the search.)
    if (!limits_.makeRoom && phaseIterations_ > pool.maxSize()) {
      over = true;
      break;
    }
    if (phaseIterations_ % kClockInterval != 0) continue;
    if (phaseOver()) {
      over = true;
      break;
    }
    if (sliceEnd != Clock::time_point::max() && Clock::now() >= sliceEnd) break;
  }
  if (!over) return false;
  if (phase_ == Phase::deep || !limits_.chooseMove) phase_ = Phase::done;
  return true;
}

Move SearchDriver::broadChoice() const {
  const Node* best = nullptr;
  for (std::size_t i = 0; i < root_->getNumChildren(); ++i) {
    const Node* c = root_->getChild(i);
    if (c != nullptr && (best == nullptr || c->getNumVisits() > best->getNumVisits())) best = c;
  }
  return best != nullptr ? best->getMove() : Move();
}

void SearchDriver::keepOnly(const Move& move) {
  if (!root_->hasNoChildren()) {
    // A move this tree does not have (another thread's choice) keeps the
    // tree's own most visited child.
    bool found = false;
    for (const Node& child : root_->getChildren()) found = found || child.getMove() == move;
    search_.tree().setChild(root_, found ? move : mostVisited(*root_)->getMove(), limits_.pruned);
  }
  freeAfterPruning_ = search_.pool().size();
  pruned_ = true;
  phase_ = Phase::deep;
  phaseIterations_ = 0;
  const double budget = limits_.seconds > 0 ? limits_.seconds : 0.0;
  phaseEnd_ = deadlineAfter(budget);
}

void SearchDriver::run() {
  while (!step()) {
  }
  if (phase_ == Phase::broad) {
    keepOnly(root_->hasNoChildren() ? Move() : mostVisited(*root_)->getMove());
    while (!step()) {
    }
  }
}

bool visitSort(const Node* a, const Node* b) { return a->getNumVisits() > b->getNumVisits(); }

Move getChildVisitedMost(Search& search, Node* node, double& winsSum) {
  int bestIndex = -1;
  std::int32_t bestVisits = 0;
  winsSum = 0.0;
  const std::span<const Node> children = node->getChildren();
  const int n = static_cast<int>(children.size());
  for (int i = 0; i < n; ++i) {
    const Node* child = &children[static_cast<std::size_t>(i)];
    winsSum += static_cast<double>(child->getNumWins());
    if (child->getNumVisits() > bestVisits) {
      bestIndex = i;
      bestVisits = child->getNumVisits();
    } else if (child->getNumVisits() == bestVisits && tieBreakDraw(search)) {
      bestIndex = i;
    }
  }
  // Only unvisited children, none taken by a draw: the first is as good as any.
  return children[static_cast<std::size_t>(bestIndex < 0 ? 0 : bestIndex)].getMove();
}

std::optional<Move> getMove(Search& search, Node* root, double seconds, Disposal pruned, SearchReport& report) {
  report = SearchReport{};
  SearchDriver driver(search, root, SearchLimits{seconds, true, pruned, {}, {}});
  if (driver.winAtOnce()) return *driver.winAtOnce();
  report.searched = true;
  driver.run();
  if (driver.failure()) {
    report.failure = driver.failure();
    return std::nullopt;
  }
  report.pruned = driver.pruned();
  report.freeAfterPruning = driver.freeAfterPruning();
  report.iterations = driver.iterations();
  if (root->getNumVisits() == 0 || root->hasNoChildren()) {
    report.failure = SearchFailure::noMove;
    return std::nullopt;
  }
  report.counters = search.counters;
  return getChildVisitedMost(search, root, report.childWinsSum);
}

std::uint64_t searchUntilInput(Search& search, Node* root, const std::function<bool()>& inputWaiting) {
  search.counters = SearchCounters{};
  if (inputWaiting()) return 0;
  SearchDriver driver(search, root, SearchLimits{std::numeric_limits<double>::infinity(), false,
                                                 Disposal::immediate, inputWaiting, {}});
  while (!driver.step()) {
  }
  return driver.iterations();
}
