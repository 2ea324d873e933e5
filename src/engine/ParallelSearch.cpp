/*
 * Runs one move search on the caller's tree and on threads - 1 helper searches at once, each
 * helper with its own pool and tree, and merges what they found into one move. getMove first
 * brings every helper's current node to the caller's root with follow and builds one SearchDriver
 * per tree. It splits the root's moves among the trees when each root has enough, then runs the
 * broad phase on every thread through onEveryThread. The move comes from bestOfShares after a
 * split, or from mostVisitedOverall otherwise, and every still-broad driver keeps it for the deep
 * phase. After a split, adoptChoice copies the chosen move's figures into the caller's tree when
 * only another tree had it.
 */
#include "ParallelSearch.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <thread>

#include "Expansion.h"

namespace {

// The value of a child for the player who moved into it, as the selection
// score counts it, without exploration.
double valueOf(const Node& child, const uct::Policy& policy) {
  // Example: 10 visits, 4 wins and 2 ties with a tieValue of 0.5 give (4 + 1) / 10 = 0.5; an
  // unvisited child scores -1.
  return child.getNumVisits() > 0
             ? (child.getNumWins() + policy.tieValue * child.getNumTies()) / child.getNumVisits()
             : -1.0;
}

// root's child reached by move, if root has it.
const Node* childWithMove(const Node* root, const Move& move) {
  // Linear scan of root's children; null when this tree never had the move or has pruned it.
  for (const Node& child : root->getChildren())
    if (child.getMove() == move) return &child;
  return nullptr;
}

}  // namespace

bool ParallelSearch::splitRoots(std::vector<std::unique_ptr<SearchDriver>>& drivers) {
  const std::size_t shares = drivers.size();
  for (std::size_t t = 0; t < shares; ++t) {
    SearchDriver& d = *drivers[t];
    Node* root = d.root();
    // A root still without children is expanded here so its moves can be counted and shared; when
    // the pool lacks room it stays childless and fails the check below.
    if (root->hasNoChildren()) {
      expand(d.search(), root);
      // The expansion's one verdict is not an iteration of this search.
      d.search().counters = SearchCounters{};
    }
    // One short root ends the split for all trees; roots expanded above keep their children, and
    // nothing is pruned because keepShare runs only in the second loop.
    if (root->getNumChildren() < shares) return false;
  }
  for (std::size_t t = 0; t < shares; ++t) {
    SearchDriver& d = *drivers[t];
    // Every tree has the same moves in the same (move) order: share t is
    // every shares-th from t.
    d.search().tree().keepShare(d.root(), static_cast<unsigned>(shares), static_cast<unsigned>(t));
  }
  return true;
}

Move ParallelSearch::bestOfShares(std::vector<std::unique_ptr<SearchDriver>>& drivers) const {
  Move best;
  double bestValue = -2.0;
  for (auto& d : drivers) {
    const Move choice = d->broadChoice();
    // A tree whose root has no children offers no move.
    if (choice.global < 0) continue;
    const Node* mostVisited = childWithMove(d->root(), choice);
    // A proven win is taken at once, a proven loss only when all are.
    double value = valueOf(*mostVisited, main_.settings.policy);
    // -1.5 lies below an unvisited child's -1 and above the starting -2.0, so a proven loss is
    // picked only when no tree offers anything better.
    if (mostVisited->getProof() == uct::Proof::moverWins) value = 2.0;
    if (mostVisited->getProof() == uct::Proof::moverLoses) value = -1.5;
    // Strict comparison: among equal values the earliest driver, the caller's first, wins; with no
    // move from any tree, best stays a default Move.
    if (value > bestValue) {
      bestValue = value;
      best = mostVisited->getMove();
    }
  }
  return best;
}

Move ParallelSearch::mostVisitedOverall(std::vector<std::unique_ptr<SearchDriver>>& drivers) const {
  // Indexed by move code (0 to 80) and zero-initialized, so a move a tree lacks adds nothing.
  std::array<std::int64_t, 81> visits{};
  for (auto& d : drivers) {
    const Node* r = d->root();
    for (const Node& child : r->getChildren()) visits[static_cast<std::size_t>(child.getMoveCode())] += child.getNumVisits();
  }
  Move keep = drivers[0]->broadChoice();
  // The caller's own choice starts as leader with its summed count, and the strict > below
  // replaces it only with a larger sum, so it wins ties; among other codes the lowest wins.
  // Example: codes 5 and 7 both summing 300, with the caller's choice 7, keep 7.
  std::int64_t most = keep.global >= 0 ? visits[static_cast<std::size_t>(keep.code())] : -1;
  for (int code = 0; code < 81; ++code)
    if (visits[static_cast<std::size_t>(code)] > most) {
      most = visits[static_cast<std::size_t>(code)];
      keep = Move::fromCode(code);
    }
  return keep;
}

// A helper's tree is its search's: its current node follows the caller's root.
struct ParallelSearch::Helper {
  std::unique_ptr<Search> search;
};

ParallelSearch::ParallelSearch(Search& main, int threads, std::uint64_t helperPoolNodes) : main_(main) {
  for (int i = 1; i < threads; ++i) {
    auto helper = std::make_unique<Helper>();
    // Every helper's seed follows from main's tie-break state, and the odd multiplier on i gives
    // each helper a different seed.
    const std::uint32_t seed = main.tieBreak * 2654435761u + static_cast<std::uint32_t>(i) * 0x9E3779B9u;
    helper->search = std::make_unique<Search>(main.settings, helperPoolNodes, seed);
    // The helper's tree starts empty; follow brings it to the caller's root before each search.
    helper->search->tree().reset();
    helpers_.push_back(std::move(helper));
  }
}

ParallelSearch::~ParallelSearch() = default;

void ParallelSearch::follow(Node* root, Disposal others) {
  std::array<std::uint8_t, 81> codes;
  // codes receives the n move codes leading to root; every helper follows this same line, so its
  // current node stands in root's position.
  const std::size_t n = root->line(codes);
  for (auto& h : helpers_) {
    // Copied at every follow, so settings changed between searches reach the helpers.
    h->search->settings = main_.settings;
    h->search->tree().follow(std::span<const std::uint8_t>(codes.data(), n), others);
  }
}

void ParallelSearch::onEveryThread(const std::function<void(std::size_t)>& work) {
  std::vector<std::thread> threads;
  // One slot per search, each written only by its own thread, so no lock is needed; slot 0 is the
  // caller's.
  std::vector<std::exception_ptr> failures(helpers_.size() + 1);
  for (std::size_t i = 1; i <= helpers_.size(); ++i) {
    threads.emplace_back([&, i] {
      try {
        work(i);
      } catch (...) {
        failures[i] = std::current_exception();
      }
    });
  }
  try {
    work(0);
  } catch (...) {
    failures[0] = std::current_exception();
  }
  // All threads are joined before any rethrow, so none outlives the references work captures; the
  // lowest-numbered failure is rethrown and the others are dropped.
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& f : failures)
    if (f) std::rethrow_exception(f);
}

std::optional<Move> ParallelSearch::getMove(Node* root, double seconds, Disposal pruned, SearchReport& report) {
  if (helpers_.empty()) return ::getMove(main_, root, seconds, pruned, report);
  report = SearchReport{};
  follow(root, pruned);
  std::vector<std::unique_ptr<SearchDriver>> drivers;
  drivers.push_back(std::make_unique<SearchDriver>(main_, root, SearchLimits{seconds, true, pruned, {}, {}}));
  // A move that wins at once returns before any helper driver is built or any thread starts.
  if (drivers[0]->winAtOnce()) return *drivers[0]->winAtOnce();
  for (auto& h : helpers_)
    drivers.push_back(std::make_unique<SearchDriver>(*h->search, h->search->tree().current(), SearchLimits{seconds, true, pruned, {}, {}}));
  report.searched = true;
  // Decided after every driver exists and before the broad phase, since keepShare changes each
  // root's children.
  const bool split = splitRoots(drivers);

  // The broad phase everywhere, then the move with the most visits in all trees.
  onEveryThread([&](std::size_t i) {
    while (!drivers[i]->step()) {
    }
  });
  const Move keep = split ? bestOfShares(drivers) : mostVisitedOverall(drivers);
  for (auto& d : drivers)
    if (d->phase() == SearchDriver::Phase::broad) d->keepOnly(keep);
  onEveryThread([&](std::size_t i) {
    while (!drivers[i]->step()) {
    }
  });

  for (auto& d : drivers) {
    // The first driver with a failure, in tree order, decides the report.
    if (d->failure()) {
      report.failure = d->failure();
      return std::nullopt;
    }
  }
  // Pruning figures are the caller's pool's; counters and iterations are summed over all trees.
  report.pruned = drivers[0]->pruned();
  report.freeAfterPruning = drivers[0]->freeAfterPruning();
  for (auto& d : drivers) {
    report.counters.p1Wins += d->search().counters.p1Wins;
    report.counters.p2Wins += d->search().counters.p2Wins;
    report.counters.ties += d->search().counters.ties;
    report.iterations += d->iterations();
  }
  if (root->getNumVisits() == 0 || root->hasNoChildren()) {
    report.failure = SearchFailure::noMove;
    return std::nullopt;
  }
  // Also fills childWinsSum from the caller's root and advances its tie-break state; after a split
  // the returned move is dropped in favour of keep.
  const Move mainChoice = getChildVisitedMost(main_, root, report.childWinsSum);
  if (!split) return mainChoice;
  adoptChoice(drivers, root, keep, pruned);
  return keep;
}

void ParallelSearch::adoptChoice(std::vector<std::unique_ptr<SearchDriver>>& drivers, Node* root, const Move& keep,
                                 Disposal pruned) {
  if (childWithMove(root, keep) != nullptr) return;
  // The move is another thread's: the caller's tree takes it as a leaf
  // with that thread's figures, so that what the caller reports of the
  // chosen move (wins, visits, proof) is what chose it.
  std::int32_t visits = 0, wins = 0, ties = 0;
  uct::Proof proof = uct::Proof::none;
  // Helpers only, from t = 1; when none has keep, the new leaf gets zero counts and no proof.
  for (std::size_t t = 1; t < drivers.size(); ++t) {
    if (const Node* child = childWithMove(drivers[t]->root(), keep)) {
      visits = child->getNumVisits();
      wins = child->getNumWins();
      ties = child->getNumTies();
      proof = child->getProof();
      break;
    }
  }
  Node* child = main_.tree().setChild(root, keep, pruned);
  child->incrementVisits(visits);
  child->incrementWins(wins);
  child->incrementTies(ties);
  child->setProof(proof);
}

std::uint64_t ParallelSearch::searchUntilInput(Node* root, const std::function<bool()>& inputWaiting) {
  if (helpers_.empty()) return ::searchUntilInput(main_, root, inputWaiting);
  // Input already waiting: no helper is moved or started.
  if (inputWaiting()) return 0;
  follow(root, Disposal::deferred);
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> total{0};
  onEveryThread([&](std::size_t i) {
    if (i == 0) {
      total += ::searchUntilInput(main_, root, inputWaiting);
      // Only the caller's thread asks inputWaiting; once its search ends, stop ends every helper's
      // search at its next look at the clock.
      stop = true;
    } else {
      // A helper may stop sooner when its pool fills; total sums whatever each search ran.
      total += ::searchUntilInput(*helpers_[i - 1]->search, helpers_[i - 1]->search->tree().current(), [&stop] { return stop.load(); });
    }
  });
  return total;
}

bool ParallelSearch::helpersHaveDiscards() {
  for (auto& h : helpers_)
    if (h->search->tree().hasDiscards()) return true;
  return false;
}

void ParallelSearch::reclaimHelpers(std::uint64_t budget) {
  for (auto& h : helpers_) {
    // min keeps the unsigned budget from wrapping when a helper frees more than asked. Example: a
    // budget of 20000 and a first helper freeing 16384 leave 3616 for the next.
    budget -= std::min(budget, h->search->tree().reclaim(budget));
    if (budget == 0) return;
  }
}
