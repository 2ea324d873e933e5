#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "NodePool.h"
#include "SearchSettings.h"

// The engine behind the arena protocol of ultimate tic-tac-toe bots. Each
// turn the bot reads the opponent's last move as "row col" ("-1 -1" when the
// bot moves first), the number of valid actions and that many "row col"
// lines, and answers one line "row col" followed by informative figures.

struct BotSettings {
  // Thinking time per move, counted from the moment a turn's first line is read.
  double seconds = 0.1;
  // Write each turn's time, from reading its first line to writing the
  // answer, as a line on the error stream.
  bool reportTiming = false;
  // How the search plays: the strong preset unless the command line says
  // otherwise (NAME=VALUE, see SearchSettings.h).
  SearchSettings search = strongSettings();
  // Search on while the opponent thinks (pondering), from the position after
  // the bot's own move until inputWaiting says the next turn has come; the
  // next search goes on from that tree. Needs inputWaiting.
  bool ponder = false;
  // The searches' generators start from it (the program takes the clock's).
  std::uint32_t seed = 0;
  // Nodes of all the searches' pools together: each of the threads gets its
  // share.
  std::uint64_t poolNodes = NodePool::kDefaultCapacity;
  // Whether the next input has arrived, asked between bits of idle work;
  // null asks the input stream's buffer (in_avail), which is enough for
  // in-memory input but cannot see into a pipe.
  bool (*inputWaiting)() = nullptr;
};

// Usage text of the program, several lines ending in a line end.
std::string botUsage();

// Reads the command-line arguments after the program name: an optional
// thinking time in seconds, then NAME=VALUE pairs: ponder=0|1, whether to
// search while the opponent thinks, and every search setting of the table
// (SearchSettings.h), threads included; "--timing" may stand anywhere.
// Returns a one-line message (without line end) for the first argument that
// is wrong; settings keep what the arguments before it gave them.
std::optional<std::string> configureBot(std::span<const std::string_view> args, BotSettings& settings);

// Plays one game: reads turns from in until a clean end of input between two
// turns (returns 0) and writes each answer to out as one flushed line. Bad
// input (a malformed line, an illegal opponent move, a list of valid actions
// that differs from the board's, end of input inside a turn) or a failed
// search writes one line to err and returns 1. The engine writes nothing of
// its own; the game tree is freed before returning.
// What the search prunes is freed off the clock: after an answer, until the
// next input arrives (settings.inputWaiting), or bit by bit when a search
// finds the pool short.
int runBot(std::istream& in, std::ostream& out, std::ostream& err, const BotSettings& settings);
