#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <span>

#include "Board.h"
#include "Move.h"
#include "Position.h"
#include "Proof.h"

// One position of the game and one vertex of the search tree.
//
// A node stores how it was reached (its parent and its move), the search
// statistics and where its children are; its position is worked out from the
// moves above it when asked for, and the search carries positions down its
// descent instead. Nodes live in the slots of their tree's pool (GameTree),
// which alone makes, links and frees them; a node's children are one run of
// adjacent slots. Links are offsets in slots from the node itself, so a node
// needs nothing but its own address to reach its parent and children.
// Layout (24 bytes):
//
//   int32   parent       offset of the parent, 0 at the top of the tree
//   int32   children     offset of the first child (with numChildren > 0)
//   int32   visits
//   int32   wins         wins of the player who made this node's move
//   int32   ties         ties among the visits (never counted as wins)
//   uint8   numChildren  at most 81
//   uint8   move         9 * quadrant + cell, 0xFF for the initial position
//   uint8   depth        moves from the initial position
//   uint8   flags        bits 4-5: what the search proved (see getProof);
//                        bit 6: the children are every legal move, as
//                        expansion made them (see hasEveryMove)
class Node {
 public:
  // Nodes are made in their tree's pool only (GameTree).
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  static void* operator new(std::size_t) = delete;
  static void* operator new[](std::size_t) = delete;

  std::int32_t getNumVisits() const { return visits_; }
  std::int32_t getNumWins() const { return wins_; }
  // Ties among the visits; a tie is never a win.
  std::int32_t getNumTies() const { return ties_; }
  void incrementVisits(std::int32_t n) { visits_ += n; }
  void incrementWins(std::int32_t n) { wins_ += n; }
  void incrementTies(std::int32_t n) { ties_ += n; }
  // What the search has proven about this position (see Proof.h); kept
  // with the node for as long as it lives.
  uct::Proof getProof() const { return static_cast<uct::Proof>((flags_ >> 4) & 3); }
  void setProof(uct::Proof proof) {
    flags_ = static_cast<std::uint8_t>((flags_ & ~0x30) | (static_cast<unsigned>(proof) << 4));
  }

  // Who made this node's move: 1 or 2 (2 for the initial position).
  int getPlayer() const { return (depth_ & 1u) ? 1 : 2; }
  // 0 while the game goes on, 1 or 2 for the winner, -1 for a tie.
  int getWinner() const { return position().winner; }
  // Quadrant the next move must be in, or -1 for a free choice.
  int getNextQuadrant() const { return position().next; }

  int getGlobal() const { return hasMove() ? move_ / 9 : -1; }
  int getLocal() const { return hasMove() ? move_ % 9 : -1; }
  bool hasMove() const { return move_ != kNoMove; }
  // The move that led here; (-1, -1) for the initial position.
  Move getMove() const { return hasMove() ? Move::fromCode(move_) : Move(); }
  // Move::code() of the move that led here; only for a node with a move.
  int getMoveCode() const { return move_; }
  int getDepth() const { return depth_; }

  // The children, side by side in move order as expansion made them (or the
  // one child a move kept).
  std::span<Node> getChildren() { return {first(), numChildren_}; }
  std::span<const Node> getChildren() const { return {first(), numChildren_}; }
  bool hasNoChildren() const { return numChildren_ == 0; }
  std::size_t getNumChildren() const { return numChildren_; }
  Node* getChild(std::size_t i) { return first() + i; }
  const Node* getChild(std::size_t i) const { return first() + i; }
  // Null at the top of the tree.
  Node* getParent() { return parent_ != 0 ? this + parent_ : nullptr; }
  const Node* getParent() const { return parent_ != 0 ? this + parent_ : nullptr; }
  // Whether the children are one per legal move, as expansion made them and
  // nothing has changed since.
  bool hasEveryMove() const { return flags_ & kEveryMove; }

  // Whether move may be played now. Indexes outside 0-8 are simply illegal.
  bool isLegal(const Move& move) const { return position().isLegal(move.global, move.local); }

  void buildBoard2D(Board2D& board) const;
  void buildQuadrant(Quadrant& states) const;
  void buildQuadrant(Quadrant& cells, int q) const;

  // The moves from the initial position to here, as one record line without
  // its line end: digit pairs "quadrant cell" separated by blanks.
  void printTrace(std::ostream& out) const;

  // The move codes from the top of the tree down to here, into codes;
  // returns how many.
  std::size_t line(std::array<std::uint8_t, 81>& codes) const;

  // The position this node stands for, replayed from the moves above it.
  Position position() const;

 private:
  friend class GameTree;
  // The initial position: empty board, no move, player 2 "moved last" so
  // that player 1 moves first, no parent, no children.
  Node() = default;

  static constexpr std::uint8_t kNoMove = 0xFF;
  static constexpr std::uint8_t kEveryMove = 0x40;

  Node* first() { return this + children_; }
  const Node* first() const { return this + children_; }

  std::int32_t parent_ = 0;
  std::int32_t children_ = 0;
  std::int32_t visits_ = 0;
  std::int32_t wins_ = 0;
  std::int32_t ties_ = 0;
  std::uint8_t numChildren_ = 0;
  std::uint8_t move_ = kNoMove;
  std::uint8_t depth_ = 0;
  std::uint8_t flags_ = 0;
};

static_assert(sizeof(Node) == 24, "keep the tree node compact: it is most of the search's memory");
