// Fuzz target: the search settings as a user gives them on the command line.
// Each line of the input is one argument of `uttt_bot` (a thinking time, or
// NAME=VALUE); when the bot accepts them all, it plays one turn with them,
// moving first, on a small pool. A refusal must say why; an accepted set of
// settings must search without a sanitizer report and answer a legal move.
// Weights files (net=) are the network target's input and stay out here.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "BotProtocol.h"
#include "FuzzSupport.h"
#include "GridMove.h"

namespace {

constexpr std::size_t kMaxArguments = 16;
constexpr std::uint64_t kPoolNodes = 20000;

// The first turn of a game in which the bot moves first: every square is valid.
std::string firstTurn() {
  std::string turn = "-1 -1\n81\n";
  for (int code = 0; code < 81; ++code) {
    const GridSquare s = toGrid(Move::fromCode(code));
    turn += std::to_string(s.row) + " " + std::to_string(s.col) + "\n";
  }
  return turn;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; lines.size() < kMaxArguments && std::getline(in, line);) {
    if (line.rfind("net=", 0) == 0) return 0;
    lines.push_back(line);
  }
  const std::vector<std::string_view> args(lines.begin(), lines.end());

  BotSettings settings;
  if (const std::optional<std::string> error = configureBot(args, settings)) {
    if (error->empty()) fuzz::fail("a refusal without a message");
    return 0;
  }
  fuzz::seedEverything();
  settings.seconds = 0;  // the driver's minimal search
  settings.ponder = false;
  settings.reportTiming = false;
  settings.search.threads = 1;  // threads would make runs differ
  settings.poolNodes = kPoolNodes;
  std::istringstream turn(firstTurn());
  std::ostringstream out;
  std::ostringstream err;
  const int status = runBot(turn, out, err, settings);
  if (status != 0) fuzz::fail("accepted settings failed a turn", err.str());
  int row = -1;
  int col = -1;
  std::istringstream answer(out.str());
  if (!(answer >> row >> col) || !onGrid(GridSquare{row, col})) fuzz::fail("no legal answer", out.str());
  return 0;
}
