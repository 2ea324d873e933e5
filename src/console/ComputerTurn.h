#pragma once

#include "Node.h"

// The current position of the running game, shared by the playing modes: a
// node of the console search's tree (consoleSearch().tree()). Null while no
// game runs.
extern Node* game;

// Plays the computer's move on node (the console tree's current node, game
// not finished) after thinking for about `seconds`, reporting the search on
// standard output, and returns the new position, a child of node, which
// becomes the tree's current node. Messages thrown by the search
// ("No Move found...", "No Children...") pass through with node unchanged.
Node* AI_move(Node* node, double seconds);

// Frees the console's game tree, of which node is any node; every node goes
// back to the pool exactly once. Null is ignored.
void deleteGameTree(Node* node);
