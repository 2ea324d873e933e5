#pragma once

#include <cstdint>

// A move: the quadrant (global index) and the cell inside it (local index),
// each 0-8 and numbered row by row. (-1, -1) stands for "no move".
struct Move {
  std::int32_t global = -1;
  std::int32_t local = -1;

  Move() = default;
  Move(std::int32_t g, std::int32_t l) : global(g), local(l) {}

  // One number per move, 0-80, in quadrant then cell order: 9 * global +
  // local. Only for a move on the board.
  int code() const { return 9 * global + local; }
  // The move with that code (0-80).
  static Move fromCode(int code) { return Move(code / 9, code % 9); }

  friend bool operator==(const Move&, const Move&) = default;
};
