#pragma once

#include <cstdint>
#include <array>
#include <random>
#include <stdexcept>

#include "Game.h"
#include "Node.h"
#include "NodePool.h"
#include "Random.h"

namespace bench {

// Every random source the search reads, set to fixed values so that runs
// follow the same games and build the same trees.
inline void seedEverything() { consoleSearch().reseed(12345); }

// Plays `moves` moves from the node, each drawn from a fixed-seed generator
// among the legal moves (quadrant then cell order), and returns the node
// reached. The position it stands for is the same on every run; a sequence
// that would end the game is a broken benchmark, so it throws.
inline Node* playOpening(GameTree& tree, Node* node, int moves, std::uint32_t seed = 20) {
  std::mt19937 draw(seed);
  for (int n = 0; n < moves; ++n) {
    std::array<std::uint8_t, 81> legal;
    const unsigned count = node->position().legalMoves(legal);
    if (count == 0) throw std::logic_error("opening reached a finished game");
    node = tree.setChild(node, Move::fromCode(legal[draw() % count]));
  }
  if (node->getWinner() != 0) throw std::logic_error("opening reached a finished game");
  return node;
}

// Number of plies in the mid-game position the benchmarks use.
inline constexpr int kMidGameMoves = 20;

// A game on the console search's tree, with the node the search runs on: the
// initial position or the mid-game node below it.
class Tree {
 public:
  explicit Tree(int openingMoves) : openingMoves_(openingMoves) { rebuild(); }
  ~Tree() { consoleSearch().tree().clear(); }
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  Node* root() const { return root_; }

  // Frees everything and starts again from a fresh, unsearched position.
  void rebuild() {
    GameTree& tree = consoleSearch().tree();
    root_ = playOpening(tree, tree.reset(), openingMoves_);
  }

 private:
  int openingMoves_;
  Node* root_ = nullptr;
};

}  // namespace bench
