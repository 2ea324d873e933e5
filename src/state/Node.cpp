/*
 * Rebuilds a node's game state on demand rather than storing it. line collects the move codes from
 * the top of the tree down to this node. position replays them into a fresh Position, which the
 * board builders then read cell by cell. printTrace prints the same codes, so every call walks the
 * parent chain again.
 */
#include "Node.h"

#include <ostream>

std::size_t Node::line(std::array<std::uint8_t, 81>& codes) const {
  std::size_t n = 0;
  for (const Node* x = this; x != nullptr && x->hasMove(); x = x->getParent()) ++n;
  std::size_t i = n;
  // Fills from the back so codes[0] is the first move; the walk stops after exactly the n nodes
  // counted above. For example, moves 40 then 36 give codes {40, 36}.
  for (const Node* x = this; i > 0; x = x->getParent()) codes[--i] = x->move_;
  return n;
}

Position Node::position() const {
  std::array<std::uint8_t, 81> codes;
  const std::size_t n = line(codes);
  Position pos;
  for (std::size_t i = 0; i < n; ++i) pos.play(codes[i] / 9, codes[i] % 9);
  return pos;
}

void Node::buildBoard2D(Board2D& board) const {
  const Position p = position();
  for (int q = 0; q < 9; ++q)
    for (int c = 0; c < 9; ++c) board[q][c] = p.cell(q, c);
}

void Node::buildQuadrant(Quadrant& states) const {
  const Position p = position();
  for (int q = 0; q < 9; ++q) states[q] = p.quadrantState(q);
}

void Node::buildQuadrant(Quadrant& cells, int q) const {
  const Position p = position();
  for (int c = 0; c < 9; ++c) cells[c] = p.cell(q, c);
}

void Node::printTrace(std::ostream& out) const {
  std::array<std::uint8_t, 81> codes;
  const std::size_t n = line(codes);
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) out << ' ';
    // Code 40 prints as "44": quadrant digit, then cell digit.
    out << static_cast<char>('0' + codes[i] / 9) << static_cast<char>('0' + codes[i] % 9);
  }
}
