/*
 * Works out every rule answer from the 81-cell array each time it is asked, keeping no other
 * state. Cell values give the quadrant states, and the states give the winner. The winner and the
 * last move's cell give the legal mask, which isLegal, legalMoves, play and randomMove all read.
 * findGame and replay drive games through this model, and matchesReference compares a tree node
 * with it one answer at a time.
 */
#include "ReferenceRules.h"

#include <sstream>
#include <stdexcept>

#include "GameTree.h"

namespace reference {

const std::array<std::array<int, 3>, 8> kLines = {{
    {0, 1, 2}, {3, 4, 5}, {6, 7, 8},  // rows
    {0, 3, 6}, {1, 4, 7}, {2, 5, 8},  // columns
    {0, 4, 8}, {2, 4, 6},             // diagonals
}};

bool holdsLine(const std::array<int, 9>& values, int player) {
  for (const auto& line : kLines)
    if (values[line[0]] == player && values[line[1]] == player && values[line[2]] == player)
      return true;
  return false;
}

int lineOwner(const std::array<int, 9>& values) {
  return holdsLine(values, 1) ? 1 : holdsLine(values, 2) ? 2 : 0;
}

// values is taken by copy, so setting cell i leaves the caller's array alone; only lines through i
// count, so a line the player already holds elsewhere gives false.
bool wouldComplete(std::array<int, 9> values, int i, int player) {
  values[i] = player;
  for (const auto& line : kLines)
    if ((line[0] == i || line[1] == i || line[2] == i) && values[line[0]] == player &&
        values[line[1]] == player && values[line[2]] == player)
      return true;
  return false;
}

int potentialCode(const std::array<int, 9>& states, int q) {
  if (states[q] != 0) return 0;
  // A won or tied quadrant cannot be won, so its code is 0. With states 1, 1, 0 across the top
  // row, the rest open and q = 2, winning q completes player 1's row: code 1.
  return (wouldComplete(states, q, 1) ? 1 : 0) | (wouldComplete(states, q, 2) ? 2 : 0);
}

std::array<int, 9> Game::quadrantCells(int q) const {
  std::array<int, 9> v{};
  for (int c = 0; c < 9; ++c) v[c] = cell(q, c);
  return v;
}

int Game::quadrantState(int q) const {
  // No mark lands in a won quadrant, so at most one player can hold a line.
  const std::array<int, 9> v = quadrantCells(q);
  if (const int owner = lineOwner(v); owner != 0) return owner;
  for (int c = 0; c < 9; ++c)
    if (v[c] == 0) return 0;
  // A full quadrant with no line is a tie, and its -1 matches neither player in winner's line
  // check.
  return -1;
}

std::array<int, 9> Game::quadrantStates() const {
  std::array<int, 9> s{};
  for (int q = 0; q < 9; ++q) s[q] = quadrantState(q);
  return s;
}

int Game::nextQuadrant() const {
  // Before the first move, or when the sent quadrant is won or full, the mover may pick any open
  // quadrant.
  if (moves.empty()) return -1;
  const int sent = moves.back().second;
  return isOpen(sent) ? sent : -1;
}

int Game::winner() const {
  const std::array<int, 9> s = quadrantStates();
  if (const int owner = lineOwner(s); owner != 0) return owner;
  for (int q = 0; q < 9; ++q)
    if (s[q] == 0) return 0;
  // When no quadrant is open and nobody holds a line of quadrants, the game is a tie.
  return -1;
}

std::array<bool, 81> Game::legalMask() const {
  std::array<bool, 81> legal{};
  // A finished game leaves every entry false, so legalMoves is empty and randomMove throws.
  if (winner() != 0) return legal;
  const int next = nextQuadrant();
  for (int g = 0; g < 9; ++g)
    if ((next == -1 || g == next) && isOpen(g))
      for (int l = 0; l < 9; ++l) legal[9 * g + l] = cell(g, l) == 0;
  return legal;
}

bool Game::isLegal(int g, int l) const {
  return g >= 0 && g <= 8 && l >= 0 && l <= 8 && legalMask()[9 * g + l];
}

std::vector<std::pair<int, int>> Game::legalMoves() const {
  const std::array<bool, 81> legal = legalMask();
  std::vector<std::pair<int, int>> out;
  for (int m = 0; m < 81; ++m)
    if (legal[m]) out.emplace_back(m / 9, m % 9);
  return out;
}

void Game::play(int g, int l) {
  if (!isLegal(g, l)) throw std::logic_error("reference: illegal move");
  // The mark is written before the move is recorded because playerToMove depends on the move
  // count: with no moves, lastPlayer is 2, so player 1 plays.
  cells[9 * g + l] = playerToMove();
  moves.emplace_back(g, l);
}

std::pair<int, int> randomMove(const Game& game, std::mt19937& rng) {
  const auto legal = game.legalMoves();
  // This check is needed because legal.size() - 1 would wrap around for an empty list.
  if (legal.empty()) throw std::logic_error("reference: no legal move");
  return legal[std::uniform_int_distribution<std::size_t>(0, legal.size() - 1)(rng)];
}

std::optional<Game> findGame(std::uint32_t seed, int maxGames,
                             const std::function<bool(const Game&)>& wanted) {
  std::mt19937 rng(seed);
  for (int n = 0; n < maxGames; ++n) {
    Game game;
    for (;;) {
      // wanted sees the empty board first and the final position last, before the break.
      if (wanted(game)) return game;
      if (game.winner() != 0) break;
      const auto [g, l] = randomMove(game, rng);
      game.play(g, l);
    }
  }
  return std::nullopt;
}

::testing::AssertionResult matchesReference(const Node& node, const Game& game) {
  // Each mismatch is appended rather than returned at once, so one failure lists every differing
  // answer along with the node's own values.
  std::ostringstream diff;
  if (node.getPlayer() != game.lastPlayer()) diff << " player " << node.getPlayer();
  if (node.getWinner() != game.winner()) diff << " winner " << node.getWinner();
  if (node.getNextQuadrant() != game.nextQuadrant())
    diff << " next quadrant " << node.getNextQuadrant();
  const std::array<bool, 81> legal = game.legalMask();
  for (int m = 0; m < 81; ++m)
    if (node.isLegal(Move(m / 9, m % 9)) != legal[m])
      diff << " isLegal(" << m / 9 << ", " << m % 9 << ") " << !legal[m];
  const Move expectedMove =
      game.moves.empty() ? Move() : Move(game.moves.back().first, game.moves.back().second);
  if (node.hasMove() != !game.moves.empty() || !(node.getMove() == expectedMove))
    diff << " move " << node.getGlobal() << ' ' << node.getLocal();

  Quadrant states = make_Quadrant();
  node.buildQuadrant(states);
  Board2D board = make_Board2D();
  node.buildBoard2D(board);
  for (int q = 0; q < 9; ++q) {
    if (states[q] != game.quadrantState(q)) diff << " state[" << q << "] " << states[q];
    Quadrant cells = make_Quadrant();
    node.buildQuadrant(cells, q);
    for (int c = 0; c < 9; ++c) {
      if (board[q][c] != game.cell(q, c)) diff << " board[" << q << "][" << c << "] " << board[q][c];
      if (cells[c] != game.cell(q, c)) diff << " cells(" << q << ")[" << c << "] " << cells[c];
    }
  }
  if (diff.str().empty()) return ::testing::AssertionSuccess();
  std::ostringstream moves;
  for (const auto& [g, l] : game.moves) moves << g << l << ' ';
  return ::testing::AssertionFailure() << "after moves [" << moves.str() << "] the node differs:"
                                       << diff.str();
}

Node* replay(GameTree& tree, const Game& game) {
  Node* node = tree.reset();
  // Each move goes through tree.play from the node that reset returned, so the last node holds the
  // whole game.
  for (const auto& [g, l] : game.moves) node = tree.play(Move(g, l));
  return node;
}

}  // namespace reference
