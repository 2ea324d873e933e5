#pragma once

#include <cstddef>

#include "Node.h"
#include "Search.h"
#include "UctScore.h"

// The child with the highest UCT score under the search's policy, ties
// broken by tieBreakDraw(). When no child scores above 0 and no draw takes
// one, falls back to the first child; returns null only for a node without
// children.
Node* getChildHighestUCT(Search& search, Node* node);
