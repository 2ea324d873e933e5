#pragma once

#include "Node.h"
#include "Search.h"

// One search iteration from root: descends by UCT score to a leaf, giving
// the network's priors to the nodes on the way that are due them, then
// scores a finished game there, judges the leaf once, or expands it. Runs on
// a thread where the search's pool is current. Expects a non-null root;
// "No Children..." from expansion passes through.
void select(Search& search, Node* root);
