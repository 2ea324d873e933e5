// The functions the page's worker calls in the WebAssembly module. Strings go
// back as JSON in a buffer that stays valid until the next call.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "LineTables.h"
#include "Node.h"
#include "NodePool.h"
#include "SearchSettings.h"
#include "WebSession.h"

namespace {

std::unique_ptr<WebSession> session;
std::uint64_t poolNodes = kBrowserPoolNodes;
std::string reply;

// JSON has no NaN.
std::string number(double x) { return x != x ? "null" : std::to_string(x); }

// Analysis of a position of the game searches a copy of the game up to it,
// so that the game itself (and what the page asks of it meanwhile) stays.
std::unique_ptr<WebSession> analysis;
// The session whose search was begun last: slices, cancels and results go to it.
WebSession* active = nullptr;
// The seed and settings of the page's searches, given to each session's
// search before it begins.
unsigned pageSeed = 0;
SearchSettings pageSettings;

WebSession& current() {
  if (!session) {
    session = std::make_unique<WebSession>(poolNodes);
    session->search().reseed(pageSeed);
  }
  return *session;
}

WebSession& searched() { return active != nullptr ? *active : current(); }

// The line of three quadrants the winner holds, or none.
std::vector<int> winningLine(const Position& p) {
  if (p.winner <= 0) return {};
  const std::uint16_t won = p.won[static_cast<std::size_t>(p.winner - 1)];
  for (const std::uint16_t line : lines::kLines) {
    if ((won & line) != line) continue;
    std::vector<int> quadrants;
    for (int q = 0; q < 9; ++q)
      if (line >> q & 1u) quadrants.push_back(q);
    return quadrants;
  }
  return {};
}

// "win,draw,loss" of a node's visits for the player who made its move; zeros when unvisited.
std::string outcome(std::int32_t visits, double wins, double ties) {
  if (visits <= 0) return "0,0,0";
  const double v = visits;
  return number(wins / v) + "," + number(ties / v) + "," + number((visits - wins - ties) / v);
}


// Fewer visits than this say too little about a move to show it as the
// expected play.
constexpr std::int32_t kLineVisits = 20;

// The most visited path below node, at most length moves long.
std::vector<int> expectedLine(const Node* node, std::size_t length) {
  std::vector<int> line;
  while (node != nullptr && line.size() < length) {
    const Node* best = nullptr;
    for (std::size_t i = 0; i < node->getNumChildren(); ++i) {
      const Node* c = node->getChild(i);
      if (c != nullptr && c->getNumVisits() >= kLineVisits && (best == nullptr || c->getNumVisits() > best->getNumVisits()))
        best = c;
    }
    if (best == nullptr) break;
    line.push_back(best->getMoveCode());
    node = best;
  }
  return line;
}

template <class T, class F>
std::string array(const std::vector<T>& items, F each) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ',';
    out += each(items[i]);
  }
  return out + "]";
}

std::string integers(const std::vector<int>& items) {
  return array(items, [](int v) { return std::to_string(v); });
}

// The state JSON of uttt_state: the position after the first at moves,
// with the whole line's record and win rates.
std::string stateJson(const std::vector<int>& moves, std::size_t at, const std::vector<double>& winRates) {
  Position p;
  for (std::size_t i = 0; i < at; ++i) p.play(moves[i] / 9, moves[i] % 9);
  std::string cells;
  for (int q = 0; q < 9; ++q)
    for (int c = 0; c < 9; ++c) cells += static_cast<char>('0' + p.cell(q, c));
  std::vector<int> quadrants;
  for (int q = 0; q < 9; ++q) quadrants.push_back(p.quadrantState(q));
  std::string record;
  for (int m : moves) {
    if (!record.empty()) record += ' ';
    record += static_cast<char>('0' + m / 9);
    record += static_cast<char>('0' + m % 9);
  }
  return "{\"ply\":" + std::to_string(at) + ",\"length\":" + std::to_string(moves.size()) +
         ",\"cells\":\"" + cells + "\",\"quadrants\":" + integers(quadrants) +
         ",\"next\":" + std::to_string(p.winner == 0 ? p.next : -1) +
         ",\"toMove\":" + std::to_string(p.playerToMove()) + ",\"winner\":" + std::to_string(p.winner) +
         ",\"legal\":" + integers(WebSession::legalMoves(p)) +
         ",\"last\":" + std::to_string(at > 0 ? moves[at - 1] : -1) + ",\"record\":\"" + record +
         "\",\"winRates\":" + array(winRates, number) + ",\"line\":" + integers(winningLine(p)) + "}";
}

// Replays a line of digit pairs (blanks anywhere) into moves; "" when every
// move was legal, else which pair was not.
std::string replayLine(std::string_view line, std::vector<int>& moves) {
  Position p;
  std::string digits;
  for (char ch : line)
    if (ch != ' ') digits += ch;
  if (digits.size() % 2 != 0) return "the last move lacks its cell digit";
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    const int q = digits[i] - '0';
    const int c = digits[i + 1] - '0';
    if (q < 0 || q > 8 || c < 0 || c > 8 || p.winner != 0 || !p.isLegal(q, c))
      return "move " + std::to_string(i / 2 + 1) + " is not a legal move";
    p.play(q, c);
    moves.push_back(9 * q + c);
  }
  return "";
}

}  // namespace

extern "C" {

// Makes every later search repeatable for the same seed and timing: the
// tie-break and expansion generators and the playouts'.
EMSCRIPTEN_KEEPALIVE void uttt_seed(unsigned seed) {
  pageSeed = seed;
  // A session made later starts from the seed (so the pool's size may still
  // be chosen after it).
  if (session) session->search().reseed(seed);
  if (analysis) analysis->search().reseed(seed);
}

// Capacity of the node pool, in nodes. A smaller pool may be asked for
// before the first game (for small devices, or to see the search stop when
// the pool is used up); nodes beyond the browser's share are refused.
EMSCRIPTEN_KEEPALIVE double uttt_pool_nodes(double wanted) {
  if (!session && wanted >= 1000 && wanted < static_cast<double>(kBrowserPoolNodes))
    poolNodes = static_cast<std::uint64_t>(wanted);
  return static_cast<double>(poolNodes);
}

EMSCRIPTEN_KEEPALIVE void uttt_new_game() { current().newGame(); }

// 1 when the move (9 * quadrant + cell) was played, 0 when it is not legal.
EMSCRIPTEN_KEEPALIVE int uttt_play(int move) { return current().play(move) ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE void uttt_undo(int count) { current().undo(count); }

// "" when the record line was loaded, else why not, naming the bad pair.
EMSCRIPTEN_KEEPALIVE const char* uttt_load(const char* line) {
  reply = current().load(line);
  return reply.c_str();
}

// The game seen after its first ply moves (all of them for a negative ply):
// {"ply", "length", "cells" (81 digits, quadrant by quadrant: 0 empty, 1 X,
// 2 O), "quadrants" (0 open, 1 or 2 won, -1 full), "next" (forced quadrant or
// -1), "toMove", "winner" (0 going on, 1 or 2, -1 tie), "legal" (move codes),
// "last" (move code or -1), "record", "winRates" (per ply, -1 for none),
// "line" (the three quadrants of the winner's line, or none)}.
EMSCRIPTEN_KEEPALIVE const char* uttt_state(int ply) {
  const WebSession& s = current();
  const std::size_t length = s.moves().size();
  const std::size_t at = ply < 0 ? length : std::min<std::size_t>(static_cast<std::size_t>(ply), length);
  reply = stateJson(s.moves(), at, s.winRates());
  return reply.c_str();
}

// The state (as uttt_state gives it, at the line's end, with no win rates)
// of a line of moves that need not be the game's, such as a side line
// played from a reviewed position: the game is not changed. A line that
// cannot be replayed gives {"error": message naming the first bad pair}.
EMSCRIPTEN_KEEPALIVE const char* uttt_line_state(const char* line) {
  std::vector<int> moves;
  const std::string error = replayLine(line, moves);
  reply = error.empty() ? stateJson(moves, moves.size(), {}) : "{\"error\":\"" + error + "\"}";
  return reply.c_str();
}

// How the computer judges a position it reaches: 0 by random playouts to
// the end, 1 by random playouts with its value network's priors (the way
// the network plays strongest). Applies from the next search on.
EMSCRIPTEN_KEEPALIVE void uttt_set_evaluation(int network) {
  const SearchSettings chosen = network == 1 ? strongSettings() : SearchSettings();
  pageSettings.priorVisits = chosen.priorVisits;
  pageSettings.priorAt = chosen.priorAt;
  pageSettings.priorWide = chosen.priorWide;
}

// Sets a search setting of the page's searches by its name, as the
// programs' NAME=VALUE does: "" when set, else the message naming the
// setting and its range. threads and net are not the page's to set (it
// searches in one worker with the built-in network).
EMSCRIPTEN_KEEPALIVE const char* uttt_set(const char* name, const char* value) {
  const std::string_view n(name);
  if (n == "threads" || n == "net") {
    reply = "the page does not take the setting \"" + std::string(n) + "\"";
    return reply.c_str();
  }
  const std::optional<std::string> error = applySetting(pageSettings, n, value);
  reply = error ? *error : "";
  return reply.c_str();
}

// purpose 0: the computer's move, 1: a hint.
EMSCRIPTEN_KEEPALIVE void uttt_begin_search(double seconds, int purpose) {
  if (analysis) analysis->newGame();  // its tree would crowd the game's
  active = &current();
  current().search().settings = pageSettings;
  current().beginSearch(seconds, purpose == 1 ? WebSession::Purpose::Hint : WebSession::Purpose::Move);
}

// Searches the position at the end of a line of moves (a side line, say) as
// uttt_begin_analysis does. Returns "" when the search began; else the
// line's fault, and nothing is searched.
EMSCRIPTEN_KEEPALIVE const char* uttt_begin_analysis_line(const char* line, double seconds) {
  std::vector<int> moves;
  reply = replayLine(line, moves);
  if (!reply.empty()) return reply.c_str();
  WebSession& game = current();
  game.dropTree();
  if (!analysis) {
    // The analysis shares the game's pool: the page has memory for one.
    analysis = std::make_unique<WebSession>(game);
    analysis->search().reseed(pageSeed);
  }
  analysis->search().settings = pageSettings;
  analysis->load(line);  // replayed above: loads
  active = analysis.get();
  analysis->beginSearch(seconds, WebSession::Purpose::Hint);
  return reply.c_str();
}

// Searches the position after the game's first ply moves (clamped) for about
// seconds, as a hint does, in a session of its own: the game is not changed.
// The game's own tree is dropped to give the analysis the pool.
EMSCRIPTEN_KEEPALIVE void uttt_begin_analysis(int ply, double seconds) {
  const WebSession& game = current();
  const std::size_t at = std::min<std::size_t>(ply < 0 ? 0 : static_cast<std::size_t>(ply), game.moves().size());
  std::string line;
  for (std::size_t i = 0; i < at; ++i) {
    line += static_cast<char>('0' + game.moves()[i] / 9);
    line += static_cast<char>('0' + game.moves()[i] % 9);
  }
  uttt_begin_analysis_line(line.c_str(), seconds);
}

// {"done", "iterations", "elapsed" (seconds), "poolFull", "poolBytes",
// "treeBytes" (the nodes alive now: the search's tree), "winAtOnce"} after one slice.
EMSCRIPTEN_KEEPALIVE const char* uttt_search_slice(double seconds) {
  const WebSession::Progress p = searched().searchSlice(seconds);
  const NodePool& pool = searched().search().pool();
  const std::uint64_t treeBytes = (pool.maxSize() - pool.size()) * sizeof(Node);
  reply = std::string("{\"done\":") + (p.done ? "true" : "false") +
          ",\"iterations\":" + std::to_string(p.iterations) + ",\"elapsed\":" + number(p.elapsed) +
          ",\"poolFull\":" + (p.poolFull ? "true" : "false") +
          ",\"poolBytes\":" + std::to_string(p.poolBytes) + ",\"treeBytes\":" + std::to_string(treeBytes) +
          ",\"winAtOnce\":" + (p.winAtOnce ? "true" : "false") + "}";
  return reply.c_str();
}

EMSCRIPTEN_KEEPALIVE void uttt_cancel_search() { searched().cancelSearch(); }

// Ends the computer's running move search and plays the move it prefers so
// far: 1 when a move was played, 0 when no move search was running.
EMSCRIPTEN_KEEPALIVE int uttt_move_now() { return active == &current() && current().finishNow() ? 1 : 0; }

// After a hint: [[move code, share of visits], ...], most visited first.
EMSCRIPTEN_KEEPALIVE const char* uttt_top_moves(int count) {
  reply = array(searched().topMoves(static_cast<std::size_t>(count < 0 ? 0 : count)),
                [](const WebSession::Share& s) {
                  return "[" + std::to_string(s.move) + "," + number(s.share) + "]";
                });
  return reply.c_str();
}

// What the last search found at its root, as the engine counts it:
// {"toMove", "visits" (of the root's children), "win", "draw", "loss" (their
// shares for the player to move), "moves" ([move code, share of visits, win,
// draw, loss] of the count most visited children, most visited first),
// "root" ([win, draw, loss] of the root's own visits for the player who made
// its move: after a move search, the computer's judgement of its move),
// "line" (the expected play from the root: move codes, each the most visited
// child of the one before, while it has at least kLineVisits visits)}.
EMSCRIPTEN_KEEPALIVE const char* uttt_analysis(int count) {
  WebSession& s = searched();
  const Node* root = s.root();
  std::int32_t visits = 0;
  double wins = 0, ties = 0;
  std::vector<const Node*> children;
  for (std::size_t i = 0; i < root->getNumChildren(); ++i) {
    const Node* c = root->getChild(i);
    if (c == nullptr || c->getNumVisits() <= 0) continue;
    visits += c->getNumVisits();
    wins += c->getNumWins();
    ties += c->getNumTies();
    children.push_back(c);
  }
  std::stable_sort(children.begin(), children.end(),
                   [](const Node* a, const Node* b) { return a->getNumVisits() > b->getNumVisits(); });
  if (children.size() > static_cast<std::size_t>(count < 0 ? 0 : count)) children.resize(static_cast<std::size_t>(count < 0 ? 0 : count));
  reply = "{\"toMove\":" + std::to_string(s.position().playerToMove()) + ",\"visits\":" + std::to_string(visits) +
          ",\"outcome\":[" + outcome(visits, wins, ties) + "],\"moves\":" +
          array(children, [visits](const Node* c) {
            return "[" + std::to_string(c->getMoveCode()) + "," + number(c->getNumVisits() / static_cast<double>(visits)) +
                   "," + outcome(c->getNumVisits(), c->getNumWins(), c->getNumTies()) + "]";
          }) +
          ",\"root\":[" + outcome(root->getNumVisits(), root->getNumWins(), root->getNumTies()) + "]" +
          ",\"line\":" + integers(expectedLine(root, 8)) + "}";
  return reply.c_str();
}

}  // extern "C"
