// Search iterations (select) per second on one thread. Each benchmark
// iteration grows one tree by a fixed number of selects; freeing the tree and
// setting up the next one is left out of the timing.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>

#include "BenchSupport.h"
#include "SearchSettings.h"

namespace {

// Room for the largest tree below (about three nodes per select).
constexpr std::uint64_t kPoolNodes = std::uint64_t{1} << 24;

void runSelects(benchmark::State& state, int openingMoves) {
  const auto perTree = static_cast<std::int64_t>(state.range(0));
  consolePool().setMaxSize(kPoolNodes);
  bench::seedEverything();
  bench::Tree tree(openingMoves);
  std::uint64_t nodes = 0;
  for (auto _ : state) {
    Node* root = tree.root();
    const Position pos = root->position();
    for (std::int64_t i = 0; i < perTree; ++i) select(consoleSearch(), root, pos);
    state.PauseTiming();
    nodes += consolePool().maxSize() - consolePool().size();
    tree.rebuild();
    state.ResumeTiming();
  }
  state.counters["selects"] = benchmark::Counter(
      static_cast<double>(perTree * state.iterations()), benchmark::Counter::kIsRate);
  state.counters["nodes_per_select"] =
      static_cast<double>(nodes) / static_cast<double>(perTree * state.iterations());
}

void BM_SelectInitial(benchmark::State& state) { runSelects(state, 0); }
void BM_SelectMidGame(benchmark::State& state) { runSelects(state, bench::kMidGameMoves); }

// The console search's settings as change makes them, for the scope's
// lifetime; they come back afterwards.
class ScopedSettings {
 public:
  explicit ScopedSettings(const std::function<void(SearchSettings&)>& change) : settings_(consoleSearch().settings) {
    change(consoleSearch().settings);
  }
  ~ScopedSettings() { consoleSearch().settings = settings_; }
  ScopedSettings(const ScopedSettings&) = delete;
  ScopedSettings& operator=(const ScopedSettings&) = delete;

 private:
  SearchSettings settings_;
};

// The network's priors as the bot plays them: their cost is the verdicts on
// every child of each node that reaches its threshold.
ScopedSettings botPriors() {
  return ScopedSettings([](SearchSettings& s) {
    const SearchSettings strong = strongSettings();
    s.priorVisits = strong.priorVisits;
    s.priorAt = strong.priorAt;
    s.priorWide = strong.priorWide;
  });
}

void withPriors(benchmark::State& state, int openingMoves) {
  const ScopedSettings priors = botPriors();
  runSelects(state, openingMoves);
}
void BM_SelectInitialWithPriors(benchmark::State& state) { withPriors(state, 0); }
void BM_SelectMidGameWithPriors(benchmark::State& state) { withPriors(state, bench::kMidGameMoves); }

// Whole seeded self-play games as the bot plays them, with the priors: a
// fixed number of selects a move on the tree kept from the move before, the
// most visited move played, the other moves' subtrees freed off the clock.
// The games and trees are the same on every run, so two builds of the same
// search compare on real tree sizes without the spread of timed searches.
void BM_SelfPlayWithPriors(benchmark::State& state) {
  const auto perMove = static_cast<std::int64_t>(state.range(0));
  Search& search = consoleSearch();
  const ScopedSettings priors = botPriors();
  consolePool().setMaxSize(kPoolNodes);
  std::int64_t selects = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bench::seedEverything();
    Node* root = search.tree().reset();
    state.ResumeTiming();
    while (root->getWinner() == 0 && consolePool().size() > kPoolNodes / 4) {
      {
        const SearchScope scope(search, root);
        const Position pos = root->position();
        for (std::int64_t i = 0; i < perMove; ++i) select(search, root, pos);
      }
      selects += perMove;
      state.PauseTiming();
      double winsSum = 0.0;
      root = search.tree().setChild(root, getChildVisitedMost(search, root, winsSum), Disposal::immediate);
      state.ResumeTiming();
    }
    state.PauseTiming();
    search.tree().clear();
    state.ResumeTiming();
  }
  state.counters["selects"] = benchmark::Counter(static_cast<double>(selects), benchmark::Counter::kIsRate);
}

}  // namespace

// 2^16 selects make a tree of the size a tenth of a second's search grows;
// 2^20 one like a few seconds' search, where cache misses weigh more.
BENCHMARK(BM_SelectInitial)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SelectMidGame)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SelectInitialWithPriors)->Arg(1 << 16)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SelectMidGameWithPriors)->Arg(1 << 16)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// 2^17 selects a move: about what a tenth of a second gives the bot.
BENCHMARK(BM_SelfPlayWithPriors)->Arg(1 << 17)->Unit(benchmark::kMillisecond)->Iterations(1);
