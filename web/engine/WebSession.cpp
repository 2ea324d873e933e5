/*
 * Keeps one game's moves, win rates, position and current tree node in step: every move goes
 * through append, which advances the tree, the position and both vectors together, and undo and
 * dropTree rebuild by starting a new game and replaying. load checks a whole record on a scratch
 * position before it touches the game. beginSearch creates a SearchDriver, and searchSlice steps
 * it until the slice's deadline. When the search is done, searchSlice plays the outright win or
 * the most visited move; finishNow does the same at once.
 */
#include "WebSession.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "Node.h"
#include "NodePool.h"
#include "TreeTrim.h"

namespace {

// Both digits index one of nine squares, so only 0-8 pass.
bool isIndexDigit(char c) { return c >= '0' && c <= '8'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// "move N "PAIR"", the start of a message about the pair of move N.
std::string movePair(std::size_t n, std::string_view pair) {
  std::string out("move ");
  out.append(std::to_string(n)).append(" \"").append(pair).append("\"");
  return out;
}

}  // namespace

WebSession::WebSession(std::uint64_t poolNodes) : search_(SearchSettings(), poolNodes, 0) { newGame(); }

WebSession::WebSession(WebSession& other) : search_(SearchSettings(), other.search_.pool(), 0) { newGame(); }

WebSession::~WebSession() = default;

void WebSession::newGame() {
  driver_.reset();
  node_ = search_.tree().reset();
  position_ = Position();
  moves_.clear();
  winRates_.clear();
}

std::string WebSession::load(std::string_view line) {
  // Pairs of non-blank characters, as the record format reads them.
  std::vector<int> wanted;
  std::string pair;
  Position p;
  for (char c : line) {
    if (isBlank(c)) continue;
    pair += c;
    if (pair.size() < 2) continue;
    // Built before the digit check so the message quotes the pair as read: a third pair "9x" gives
    // move 3 "9x".
    const std::string where = movePair(wanted.size() + 1, pair);
    if (!isIndexDigit(pair[0]) || !isIndexDigit(pair[1]))
      return where + ": quadrant and cell must be digits 0-8";
    const int q = pair[0] - '0';
    const int cell = pair[1] - '0';
    // Checked before legality, so a move after the game has ended gets this message instead of
    // "not a legal move".
    if (p.winner != 0) return where + ": the game is already over";
    if (!p.isLegal(q, cell)) return where + ": not a legal move here";
    p.play(q, cell);
    wanted.push_back(9 * q + cell);
    pair.clear();
  }
  // A leftover single character means an odd count: "40 4" reports move 2 "4".
  if (!pair.empty())
    return movePair(wanted.size() + 1, pair) + ": the cell digit is missing";
  // Reached only when every pair passed, which is why the game stays unchanged on any error;
  // replayed moves get win rate -1.
  newGame();
  for (int m : wanted) play(m);
  return "";
}

bool WebSession::play(int move) {
  // Codes run 0-80, so the range check comes before Move::fromCode.
  if (searching() || move < 0 || move > 80 || !position_.isLegal(Move::fromCode(move))) return false;
  append(move, -1);
  return true;
}

void WebSession::append(int move, double winRate) {
  node_ = search_.tree().play(Move::fromCode(move));
  position_.play(Move::fromCode(move));
  moves_.push_back(move);
  winRates_.push_back(winRate);
}

void WebSession::undo(int count) {
  if (count <= 0) return;
  std::vector<int> keep = moves_;
  std::vector<double> rates = winRates_;
  // n is what remains, never below zero: 5 moves with count 2 keep 3, and with count 7 keep 0.
  const std::size_t n = keep.size() - std::min<std::size_t>(keep.size(), static_cast<std::size_t>(count));
  keep.resize(n);
  rates.resize(n);
  // Replaying from a fresh root rebuilds the tree path, so the subtrees of the taken-back moves
  // are dropped.
  newGame();
  for (std::size_t i = 0; i < n; ++i) append(keep[i], rates[i]);
}

void WebSession::dropTree() {
  const std::vector<int> keep = moves_;
  const std::vector<double> rates = winRates_;
  newGame();
  for (std::size_t i = 0; i < keep.size(); ++i) append(keep[i], rates[i]);
}

Position WebSession::positionAt(std::size_t ply) const {
  Position p;
  // Decodes each code as quadrant and cell: 40 gives quadrant 4, cell 4.
  for (std::size_t i = 0; i < std::min(ply, moves_.size()); ++i) p.play(moves_[i] / 9, moves_[i] % 9);
  return p;
}

std::vector<int> WebSession::legalMoves(const Position& position) {
  std::array<std::uint8_t, 81> codes;
  const unsigned n = position.legalMoves(codes);
  return std::vector<int>(codes.begin(), codes.begin() + n);
}

std::string WebSession::record() const {
  std::string line;
  for (int m : moves_) {
    if (!line.empty()) line += ' ';
    line += static_cast<char>('0' + m / 9);
    line += static_cast<char>('0' + m % 9);
  }
  return line;
}

void WebSession::beginSearch(double seconds, Purpose purpose) {
  purpose_ = purpose;
  start_ = Clock::now();
  // The second field is true only for a move search.
  SearchLimits limits{seconds, purpose == Purpose::Move, Disposal::immediate, {}, {}};
  // A pool that runs short frees the least visited half of the tree and the
  // search goes on (TreeTrim.h), so that the clock, not the pool, ends a
  // long search. Only a tree too small to give back an eighth of the pool
  // (another session holds the rest) ends the phase.
  limits.makeRoom = [this] {
    const std::uint64_t capacity = search_.pool().maxSize();
    // With the browser pool of 9,500,000 nodes, it asks for 4,750,000 and lets the search go on
    // only if at least 1,187,500 were freed.
    return trimTree(search_.tree(), node_, capacity / 2) >= capacity / 8;
  };
  driver_ = std::make_unique<SearchDriver>(search_, node_, std::move(limits));
}

WebSession::Progress WebSession::searchSlice(double sliceSeconds) {
  const Clock::time_point sliceEnd =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(sliceSeconds));
  Progress progress;
  if (driver_) {
    SearchDriver& d = *driver_;
    progress.winAtOnce = d.winAtOnce().has_value();
    while (!d.done()) {
      if (!d.step(sliceEnd)) break;  // the slice is used up
      // The broad phase of a move search keeps its most visited move.
      if (d.phase() == SearchDriver::Phase::broad) d.keepOnly(d.broadChoice());
    }
    progress.iterations = d.iterations();
    progress.poolFull = d.poolFull();
    if (d.done()) {
      // An outright win is recorded with win rate 1.0.
      if (progress.winAtOnce) append(d.winAtOnce()->code(), 1.0);
      else if (purpose_ == Purpose::Move) chooseMove();
      // Resetting the driver makes searching() false and marks this progress done.
      driver_.reset();
    }
  }
  progress.done = !driver_;
  progress.elapsed = std::chrono::duration<double>(Clock::now() - start_).count();
  progress.poolBytes = search_.pool().bytesReserved();
  return progress;
}

bool WebSession::finishNow() {
  if (!driver_ || purpose_ != Purpose::Move) return false;
  const std::optional<Move> win = driver_->winAtOnce();
  driver_.reset();
  if (win) append(win->code(), 1.0);
  else chooseMove();
  return true;
}

void WebSession::chooseMove() {
  const Node* best = nullptr;
  for (std::size_t i = 0; i < node_->getNumChildren(); ++i) {
    const Node* c = node_->getChild(i);
    // On equal visits, a later child replaces the current best only when tieBreakDraw says so.
    if (best == nullptr || c->getNumVisits() > best->getNumVisits() ||
        (c->getNumVisits() == best->getNumVisits() && tieBreakDraw(search_)))
      best = c;
  }
  if (best == nullptr) {
    // The pool never let the root be expanded: any legal move will do.
    append(legalMoves(position_).front(), -1);
    return;
  }
  const double visits = best->getNumVisits();
  // Win rate is wins over visits, or -1 for an unvisited child.
  append(best->getMoveCode(), visits > 0 ? best->getNumWins() / visits : -1);
}

std::vector<WebSession::Share> WebSession::topMoves(std::size_t count) const {
  std::vector<Share> shares;
  double total = 0;
  for (std::size_t i = 0; i < node_->getNumChildren(); ++i) {
    const Node* c = node_->getChild(i);
    if (c == nullptr || c->getNumVisits() <= 0) continue;
    shares.push_back({c->getMoveCode(), static_cast<double>(c->getNumVisits())});
    total += c->getNumVisits();
  }
  // Sorted before trimming, but each share is divided by the total of all counted children: visits
  // 60, 30, 10 with count 2 give 0.6 and 0.3.
  std::sort(shares.begin(), shares.end(), [](const Share& a, const Share& b) { return a.share > b.share; });
  if (shares.size() > count) shares.resize(count);
  for (Share& s : shares) s.share /= total;
  return shares;
}
