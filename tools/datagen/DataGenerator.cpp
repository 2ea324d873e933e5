#include "DataGenerator.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>

#include "NodePool.h"
#include "Random.h"
#include "Search.h"
#include "SearchDriver.h"
#include "WinFinder.h"

namespace {

// Long enough that the pool, not the clock, ends every search.
constexpr double kThinkingSeconds = 3600.0;

// A uniformly drawn legal move code (Move::code()) of an unfinished position.
int randomMove(const Position& pos, std::mt19937_64& draw) {
  std::array<std::uint8_t, 81> legal;
  const unsigned count = pos.legalMoves(legal);
  return legal[draw() % count];
}

// The position after the opening: random moves, drawn again whenever they
// end the game (which a short opening almost never does).
std::vector<int> randomOpening(const GeneratorOptions& options, std::mt19937_64& draw) {
  const int span = options.maxOpening - options.minOpening + 1;
  const int length = options.minOpening + static_cast<int>(draw() % static_cast<unsigned>(span));
  for (;;) {
    std::vector<int> moves;
    Position pos;
    while (static_cast<int>(moves.size()) < length && pos.winner == 0) {
      moves.push_back(randomMove(pos, draw));
      pos.play(moves.back() / 9, moves.back() % 9);
    }
    if (pos.winner == 0) return moves;
  }
}

// The statistics of node's child with move code, or of a won game when the
// move was played without a search.
void takeChildStats(const Node* node, int code, Sample& sample) {
  sample.wins = 1;
  sample.ties = 0;
  sample.visits = 1;
  for (std::size_t i = 0; i < node->getNumChildren(); ++i) {
    const Node* child = node->getChild(i);
    if (child->getMoveCode() != code || child->getNumVisits() == 0) continue;
    sample.visits = static_cast<std::uint32_t>(child->getNumVisits());
    sample.ties = std::min(sample.visits, static_cast<std::uint32_t>(child->getNumTies()));
    sample.wins = std::min(sample.visits - sample.ties, static_cast<std::uint32_t>(child->getNumWins()));
  }
}

// Searches the position after moves on a fresh tree and returns the move,
// filling in the sample's statistics from the searched move's child. With
// children, the search runs once until the pool is full, without the
// driver's pruning, and every child visited at least childMinVisits times
// that is not a finished game is appended to children as a sample of its
// own, seen from its side to move: the network then also learns the moves
// the search turned down, which is what its leaves are made of.
int searchMove(Search& search, const std::vector<int>& moves, Sample& sample, int childMinVisits,
               std::vector<Sample>* children) {
  GameTree& tree = search.tree();
  Node* node = tree.reset();
  for (int m : moves) node = tree.play(Move::fromCode(m));
  int code = 0;
  if (children == nullptr || isWin(node) != nullptr) {
    SearchReport report;
    const std::optional<Move> chosen = getMove(search, node, kThinkingSeconds, Disposal::immediate, report);
    if (!chosen) throw std::runtime_error("the search found no move");
    code = chosen->code();
  } else {
    // One phase on the root as it is, until the pool is full.
    SearchDriver driver(search, node, SearchLimits{kThinkingSeconds, false, Disposal::immediate, {}, {}});
    driver.run();
    double winsSum = 0.0;
    const Move chosen = getChildVisitedMost(search, node, winsSum);
    code = chosen.code();
    const Position pos = node->position();
    for (std::size_t i = 0; i < node->getNumChildren(); ++i) {
      const Node* child = node->getChild(i);
      if (child->getNumVisits() < childMinVisits) continue;
      Sample s;
      s.position = pos;
      s.position.play(child->getGlobal(), child->getLocal());
      if (s.position.winner != 0) continue;
      // The child's wins are its mover's; its side to move is the other player.
      s.ties = static_cast<std::uint32_t>(child->getNumTies());
      s.visits = static_cast<std::uint32_t>(child->getNumVisits());
      s.wins = s.visits - s.ties - std::min(s.visits - s.ties, static_cast<std::uint32_t>(child->getNumWins()));
      children->push_back(s);
    }
  }
  takeChildStats(node, code, sample);
  tree.clear();
  return code;
}

}  // namespace

void generateGames(const GeneratorOptions& options, int first, int end, int step,
                   std::vector<Sample>& out, const std::function<void(int)>& onGame) {
  const std::uint64_t movePool = options.movePoolNodes != 0 ? options.movePoolNodes : options.poolNodes;
  SearchSettings settings = options.search;
  settings.threads = 1;
  Search search(settings, options.poolNodes, 0);
  for (int n = first; n < end; n += step) {
    std::mt19937_64 draw(seedFor(options.seed, static_cast<std::uint64_t>(n)));
    search.tieBreak = static_cast<std::uint32_t>(draw());
    search.expansion.reseed(static_cast<std::uint32_t>(draw()));
    search.playout.reseed(draw());

    std::vector<int> moves = randomOpening(options, draw);
    Position pos;
    for (int m : moves) pos.play(Move::fromCode(m));
    const std::size_t gameStart = out.size();
    while (pos.winner == 0) {
      Sample sample;
      sample.position = pos;
      const bool keep = options.keepOneIn <= 1 || draw() % static_cast<unsigned>(options.keepOneIn) == 0;
      const bool random =
          options.randomMoveShare > 0.0 &&
          static_cast<double>(draw() >> 11) * 0x1.0p-53 < options.randomMoveShare;
      int code = -1;
      if (keep || !random) {
        // The pool is empty between searches, so its capacity may change.
        search.pool().setMaxSize(keep ? options.poolNodes : movePool);
        std::vector<Sample>* children = keep && options.childMinVisits > 0 ? &out : nullptr;
        code = searchMove(search, moves, sample, options.childMinVisits, children);
        if (keep && options.onKept) options.onKept(moves, code, sample);
      }
      if (keep) out.push_back(sample);
      if (random) code = randomMove(pos, draw);
      moves.push_back(code);
      pos.play(Move::fromCode(code));
    }
    for (std::size_t i = gameStart; i < out.size(); ++i) {
      const int mover = out[i].position.playerToMove();
      out[i].result = static_cast<std::int8_t>(pos.winner == -1 ? 0 : pos.winner == mover ? 1 : -1);
    }
    if (onGame) onGame(static_cast<int>(out.size() - gameStart));
  }
}

std::vector<std::vector<Sample>> generateGamesOnThreads(const GeneratorOptions& options, int first, int end, int threads,
                                           const std::function<void(int)>& onGame) {
  const int count = end > first ? end - first : 0;
  std::vector<std::vector<Sample>> games(static_cast<std::size_t>(count));
  std::atomic<int> next{first};
  std::mutex lock;
  std::condition_variable ended;
  std::vector<int> finished;  // positions of each game ended and not yet reported
  std::exception_ptr failure;
  int running = threads;
  auto worker = [&] {
    try {
      for (int n = next++; n < end; n = next++) {
        std::vector<Sample>& mine = games[static_cast<std::size_t>(n - first)];
        generateGames(options, n, n + 1, 1, mine);
        const std::lock_guard<std::mutex> guard(lock);
        finished.push_back(static_cast<int>(mine.size()));
        ended.notify_one();
      }
    } catch (...) {
      const std::lock_guard<std::mutex> guard(lock);
      if (!failure) failure = std::current_exception();
      next = end;  // the others stop after their game
    }
    const std::lock_guard<std::mutex> guard(lock);
    --running;
    ended.notify_one();
  };
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) pool.emplace_back(worker);
  {
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
      ended.wait(guard, [&] { return !finished.empty() || running == 0; });
      std::vector<int> report;
      report.swap(finished);
      const bool over = running == 0;
      guard.unlock();
      if (onGame)
        for (int positions : report) onGame(positions);
      guard.lock();
      if (over && finished.empty()) break;
    }
  }
  for (std::thread& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
  return games;
}
