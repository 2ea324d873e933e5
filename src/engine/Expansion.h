#pragma once

#include <array>
#include <cstdint>

#include "Backpropagation.h"
#include "LineTables.h"
#include "Node.h"
#include "NodePool.h"
#include "Position.h"
#include "Search.h"

// The legal moves at pos (unfinished) as 9 * quadrant + cell, in quadrant
// then cell order, into codes; returns their number. A fixed array: the
// expansions of the hot path allocate nothing themselves.
inline unsigned legalMoveCodes(const Position& pos, std::array<std::uint8_t, 81>& codes) {
  unsigned k = 0;
  auto addQuadrant = [&](int q) {
    unsigned empty = lines::kFull & ~static_cast<unsigned>(pos.occupied(q));
    for (int c = 0; c < 9; ++c)
      if (empty >> c & 1u) codes[k++] = static_cast<std::uint8_t>(9 * q + c);
  };
  // The quadrant a move sends to is the next one exactly when it is still open.
  if (pos.next >= 0) {
    addQuadrant(pos.next);
  } else {
    const std::uint16_t open = pos.openQuadrants();
    for (int q = 0; q < 9; ++q)
      if (open >> q & 1u) addQuadrant(q);
  }
  return k;
}

// Gives node one child per legal move (in quadrant then cell order) taken
// from the search's pool, plays out one new child drawn by the search's
// expansion generator and back-propagates its result. Does nothing when the
// node already has children or the pool has fewer free nodes than legal
// moves. Throws "No Children..." (const char*) for an unfinished node
// without a legal move.
void expand(Search& search, Node* node);

// The same for a node whose position pos is known, judging the new child
// with eval (see LeafEvaluator.h).
template <class Evaluator>
void expandAt(Search& search, Node* node, const Position& pos, Evaluator& eval) {
  if (!node->hasNoChildren()) return;

  std::array<std::uint8_t, 81> candidates;
  const unsigned k = legalMoveCodes(pos, candidates);
  if (NodePool::size() < k) return;
  if (k == 0) throw "No Children...";
  node->addChildren(candidates.data(), k);

  Node* child = node->getChild(static_cast<std::size_t>(search.expansion.next()) % k);
  Position after = pos;
  after.play(child->getGlobal(), child->getLocal());
  backpropogate(search, child, eval.evaluate(after));
}
