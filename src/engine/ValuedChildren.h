#pragma once

#include "Node.h"
#include "Position.h"
#include "Search.h"

// The search with every child valued as it is made (value_children): a
// node reached without children gets one per legal move, each valued at
// once by the network from the node's accumulator (a move that ends the
// game by its result), so a node is judged by its best reply from its
// first visit; each node keeps one minus its best child's value
// (Node::getMinimax), which selection blends with the node's mean
// (uct::Policy::minimax). There are no playouts and no priors: the network's
// bias in one position is checked by its verdicts on the replies, which is
// what lets it judge leaves at all.

// One iteration from root (at pos): down by the blended score to a node
// without children, which gets its children valued, and the node's new
// value goes up. A finished game's value goes up as it was set.
void selectValued(Search& search, Node* root, Position pos);

// Gives node (at pos) its valued children and sends its value up, as an
// iteration that ends at it would; nothing when it has children or the game
// is over.
void expandValuedAlone(Search& search, Node* node, const Position& pos);
