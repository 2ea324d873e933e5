#pragma once

#include <array>
#include <cstdint>

#include "Backpropagation.h"
#include "LineTables.h"
#include "Node.h"
#include "NodePool.h"
#include "Position.h"
#include "Search.h"

// Gives node one child per legal move (in quadrant then cell order) taken
// from the search's pool, plays out one new child drawn by the search's
// expansion generator and back-propagates its result. Does nothing when the
// node already has children or the pool has fewer free nodes than legal
// moves. False only for an unfinished node without a legal move, which no
// game reaches.
bool expand(Search& search, Node* node);

// The same for a node whose position pos is known, judging the new child
// with eval (see LeafEvaluator.h).
template <class Evaluator>
bool expandAt(Search& search, Node* node, const Position& pos, Evaluator& eval) {
  if (!node->hasNoChildren()) return true;

  std::array<std::uint8_t, 81> candidates;
  const unsigned k = pos.legalMoves(candidates);
  if (k == 0) return false;
  if (search.pool().size() < k) return true;
  search.tree().addChildren(node, candidates.data(), k);

  Node* child = node->getChild(static_cast<std::size_t>(search.expansion.next()) % k);
  Position after = pos;
  after.play(child->getGlobal(), child->getLocal());
  backpropogate(search, child, eval.evaluate(after));
  return true;
}
