/*
 * Plays the computer's turn on the console search's tree and frees that tree. AI_move prints the
 * search's size, the chosen move and the new position's wins, visits and win ratio.
 */
#include "ComputerTurn.h"

#include <iostream>

#include "Game.h"

Node* game = nullptr;

Node* AI_move(Node* node, double seconds) {
  std::cout << "Getting Move" << std::endl;
  const Move move = getMove(node, seconds);
  std::cout << "Search Space Size:  " << node->getNumVisits() << std::endl;
  std::cout << "G:  " << move.global << "     L:  " << move.local << std::endl;
  // The chosen child becomes the tree's current node, so the next play or search starts from it.
  Node* next = consoleSearch().tree().setChild(node, move);
  consoleSearch().tree().setCurrent(next);
  std::cout << "W:  " << next->getNumWins() << "    V:  " << next->getNumVisits() << std::endl;
  // No guard against zero visits: a new node reports NaN, as the stream prints it.
  std::cout << "Confidence:  "
            << static_cast<double>(next->getNumWins()) / static_cast<double>(next->getNumVisits())
            << std::endl;
  return next;
}

void deleteGameTree(Node* node) {
  if (node != nullptr) consoleSearch().tree().clear();
}
