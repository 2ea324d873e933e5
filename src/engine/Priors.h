#pragma once

#include <algorithm>
#include <cstdint>

#include "Node.h"
#include "Position.h"
#include "Search.h"

// Gives node's undecided children the network's priors (see SearchSettings):
// the verdict is for the child's side to move, and a child's wins are its
// mover's, so the loss share becomes its wins. pos is node's position.
void givePriors(Search& search, Node* node, const Position& pos);

// The own visits at which node, which has its children, gets their priors:
// a node's count of children never changes once it has them, so every
// descent through it agrees on whether it got them.
inline std::int32_t priorAtFor(const SearchSettings& settings, const Node& node) {
  const std::int32_t at = settings.priorAt;
  if (settings.priorWide > 0 && node.getNumChildren() > static_cast<std::size_t>(settings.priorWide))
    return std::min(at, kWidePriorAt);
  return at;
}
