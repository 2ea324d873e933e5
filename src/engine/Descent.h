#pragma once

#include "Node.h"
#include "Search.h"

// One search iteration from root: descends by UCT score to a leaf, giving
// the network's priors to the nodes on the way that are due them, then
// scores a finished game there, judges the leaf once, or expands it. root is
// a node of the search's tree and rootPos its position (which callers that
// iterate keep, instead of replaying it each time). False when the leaf
// reached is an unfinished position without a legal move, which no game
// reaches (expand).
bool select(Search& search, Node* root, const Position& rootPos);
// The same, working out root's position first.
bool select(Search& search, Node* root);
