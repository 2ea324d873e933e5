#include "BotProtocol.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <iostream>
#include <memory>
#include <new>
#include <functional>
#include <stdexcept>

#include "GridMove.h"
#include "Node.h"
#include "ParallelSearch.h"
#include "Search.h"
#include "SearchDriver.h"

namespace {

using Clock = std::chrono::steady_clock;

// Longest thinking time accepted on the command line: an hour.
constexpr double kMaxSeconds = 3600.0;
// Discarded nodes freed between two looks at the input while idle: well
// under a millisecond of work, so a turn that arrives waits no longer.
constexpr std::uint64_t kIdleReclaimChunk = 16384;

// A fault in what the bot was told, with the input line it was found on.
class InputError : public std::runtime_error {
 public:
  InputError(long lineNumber, const std::string& what)
      : std::runtime_error("line " + std::to_string(lineNumber) + ": " + what) {}
};

// Numbered lines of the input.
class LineInput {
 public:
  explicit LineInput(std::istream& in) : in_(in) {}

  // Reads the next line; false at end of input.
  bool next() {
    if (!std::getline(in_, line_)) return false;
    ++number_;
    return true;
  }
  // Reads the next line, which must be there: `what` names it for the message.
  void require(const std::string& what) {
    if (!next()) throw InputError(number_ + 1, "input ended before " + what);
  }
  const std::string& line() const { return line_; }
  long number() const { return number_; }

  [[noreturn]] void fail(const std::string& what) const {
    throw InputError(number_, what + ", got " + quoteLine(line_));
  }
  // The line as a grid square "row col".
  GridSquare square(const char* what) const {
    std::array<int, 2> rc{};
    if (!parseIntegers(line_, rc, false)) fail(std::string("expected ") + what + " as \"row col\"");
    return {rc[0], rc[1]};
  }

 private:
  std::istream& in_;
  std::string line_;
  long number_ = 0;
};

std::string squareText(const GridSquare& s) { return std::to_string(s.row) + " " + std::to_string(s.col); }

// One game on the tree of the bot's search, from the initial position down
// to the position now. The tree is cleared when the game ends, however.
class BotGame {
 public:
  explicit BotGame(GameTree& tree) : tree_(tree) { tree_.reset(); }
  ~BotGame() { tree_.clear(); }
  BotGame(const BotGame&) = delete;
  BotGame& operator=(const BotGame&) = delete;

  Node* now() const { return tree_.current(); }
  bool started() const { return now()->hasMove() || movedFirst_; }
  void moveFirst() { movedFirst_ = true; }
  void play(const Move& move) { tree_.play(move, Disposal::deferred); }

 private:
  GameTree& tree_;
  bool movedFirst_ = false;
};

// The opponent's move line of a turn, played on the board.
void readOpponentMove(LineInput& input, BotGame& game) {
  const GridSquare s = input.square("the opponent's move");
  if (s == GridSquare{}) {
    if (game.started()) input.fail("\"-1 -1\" (no move yet) after the game has started");
    game.moveFirst();
    return;
  }
  if (!onGrid(s)) input.fail("the opponent's move outside the 9x9 grid");
  if (!game.now()->isLegal(fromGrid(s))) {
    throw InputError(input.number(), "the opponent's move " + squareText(s) + " is illegal on the board");
  }
  game.play(fromGrid(s));
}

// The list of valid actions of a turn, checked against the board's legal moves.
void readValidActions(LineInput& input, const Node& now) {
  std::array<std::uint8_t, 81> codes;
  const int legalCount = static_cast<int>(now.position().legalMoves(codes));
  std::array<bool, 81> legal{};
  for (int i = 0; i < legalCount; ++i) legal[codes[static_cast<std::size_t>(i)]] = true;
  if (legalCount == 0) throw InputError(input.number(), "the game is over: there is no move to make");

  input.require("the number of valid actions");
  std::array<int, 1> count{};
  if (!parseIntegers(input.line(), count, false)) input.fail("expected the number of valid actions");
  if (count[0] != legalCount) {
    throw InputError(input.number(), "the input lists " + std::to_string(count[0]) + " valid actions, the board has " +
                                         std::to_string(legalCount));
  }
  std::array<bool, 81> listed{};
  for (int i = 1; i <= legalCount; ++i) {
    input.require("valid action " + std::to_string(i) + " of " + std::to_string(legalCount));
    const GridSquare s = input.square("a valid action");
    const Move m = onGrid(s) ? fromGrid(s) : Move();
    const auto index = static_cast<std::size_t>(m.code());
    if (!onGrid(s) || !legal[index]) {
      throw InputError(input.number(), "valid action " + squareText(s) + " is not legal on the board");
    }
    if (listed[index]) throw InputError(input.number(), "valid action " + squareText(s) + " is listed twice");
    listed[index] = true;
  }
}

// The answer line: the square, then the chosen move's share of won playouts
// and the playouts behind it, for whoever watches.
void answer(std::ostream& out, const Move& move, const Node& chosen) {
  const GridSquare s = toGrid(move);
  out << s.row << ' ' << s.col;
  if (chosen.getNumVisits() > 0) {
    out << " winrate " << static_cast<double>(chosen.getNumWins()) / chosen.getNumVisits() << " playouts "
        << chosen.getNumVisits();
  }
  out << std::endl;
}

// Frees what the searches and the moves discarded until input arrives.
void reclaimWhileIdle(std::istream& in, const BotSettings& settings, ParallelSearch& searches) {
  for (;;) {
    const bool waitingNodes = searches.main().tree().hasDiscards();
    if (!waitingNodes && !searches.helpersHaveDiscards()) return;
    const bool waiting = settings.inputWaiting != nullptr ? settings.inputWaiting() : in.rdbuf()->in_avail() != 0;
    if (waiting) return;
    if (waitingNodes) searches.main().tree().reclaim(kIdleReclaimChunk);
    else searches.reclaimHelpers(kIdleReclaimChunk);
  }
}

// The bot's searches: its own, on a pool of its own, and the helpers of its
// threads, the pools sharing the bot's nodes.
struct BotSearches {
  explicit BotSearches(const BotSettings& settings)
      : search(settings.search, settings.poolNodes / static_cast<std::uint64_t>(settings.search.threads),
               settings.seed),
        parallel(search, settings.search.threads,
                 settings.poolNodes / static_cast<std::uint64_t>(settings.search.threads)) {}
  Search search;  // its tree holds the game
  ParallelSearch parallel;
};

void playTurns(std::istream& in, LineInput& input, std::ostream& out, std::ostream& err,
               const BotSettings& settings) {
  BotSearches searches(settings);
  BotGame game(searches.search.tree());
  const std::function<bool()> inputWaiting = settings.inputWaiting;
  for (int turn = 1;; ++turn) {
    // What the last turn discarded goes first, so that pondering does not
    // grow the memory in use.
    reclaimWhileIdle(in, settings, searches.parallel);
    if (settings.ponder && settings.inputWaiting != nullptr && game.started() && game.now()->getWinner() == 0)
      searches.parallel.searchUntilInput(game.now(), inputWaiting);
    if (!input.next()) break;
    const Clock::time_point start = Clock::now();
    readOpponentMove(input, game);
    readValidActions(input, *game.now());

    const double spent = std::chrono::duration<double>(Clock::now() - start).count();
    SearchReport report;
    const std::optional<Move> move =
        searches.parallel.getMove(game.now(), settings.seconds - spent, Disposal::deferred, report);
    if (!move)
      throw std::runtime_error(report.failure == SearchFailure::noChildren ? "the search failed: No Children..."
                                                                            : "the search failed: No Move found...");
    if (!game.now()->isLegal(*move)) throw std::logic_error("the search chose an illegal move");
    game.play(*move);
    answer(out, *move, *game.now());
    if (settings.reportTiming) {
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      err << "uttt_bot: turn " << turn << " answered in " << ms << " ms" << std::endl;
    }
  }
}

}  // namespace

std::string botUsage() {
  return "usage: uttt_bot [SECONDS] [NAME=VALUE ...] [--timing]\n"
         "Plays ultimate tic-tac-toe through the arena bot protocol on standard input and output.\n"
         "Each turn: the opponent's last move \"row col\" (\"-1 -1\" to move first), the number of\n"
         "valid actions, that many \"row col\" lines; the answer is \"row col\" and informative figures.\n"
         "SECONDS  thinking time per move, from reading the turn's first line (default 0.1, at most 3600)\n"
         "ponder=0|1  searches on while the opponent thinks (default 0)\n"
         "--timing  writes each turn's time from its first line to the answer on standard error\n"
         "NAME=VALUE  a search setting:\n" +
         settingsHelp(strongSettings());
}

std::optional<std::string> configureBot(std::span<const std::string_view> args, BotSettings& settings) {
  std::size_t position = 0;  // among the arguments other than --timing
  for (const std::string_view arg : args) {
    if (arg == "--timing") {
      settings.reportTiming = true;
      continue;
    }
    const std::size_t i = position++;
    const std::size_t eq = arg.find('=');
    if (eq == std::string_view::npos) {
      if (i != 0) return "unexpected argument \"" + std::string(arg) + "\" (search settings are NAME=VALUE)";
      double value = 0;
      const auto [stop, error] = std::from_chars(arg.data(), arg.data() + arg.size(), value);
      const bool isNumber = !arg.empty() && error == std::errc() && stop == arg.data() + arg.size();
      if (!isNumber || !(value > 0) || value > kMaxSeconds) {
        return "the thinking time must be a number of seconds above 0 and at most 3600, got \"" +
               std::string(arg) + "\"";
      }
      settings.seconds = value;
      continue;
    }
    const std::string_view name = arg.substr(0, eq);
    const std::string_view text = arg.substr(eq + 1);
    if (name == "ponder") {
      if (text != "0" && text != "1") return "bad value \"" + std::string(text) + "\" for ponder (0 or 1)";
      settings.ponder = text == "1";
      continue;
    }
    if (std::optional<std::string> error = applySetting(settings.search, name, text)) return error;
  }
  return std::nullopt;
}

int runBot(std::istream& in, std::ostream& out, std::ostream& err, const BotSettings& settings) {
  LineInput input(in);
  try {
    playTurns(in, input, out, err, settings);
    return 0;
  } catch (const InputError& e) {
    err << "uttt_bot: " << e.what() << std::endl;
  } catch (const std::bad_alloc&) {
    err << "uttt_bot: out of memory for the game tree" << std::endl;
  } catch (const std::exception& e) {
    err << "uttt_bot: " << e.what() << std::endl;
  }
  return 1;
}
