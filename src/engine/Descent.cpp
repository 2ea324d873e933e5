#include "Descent.h"

#include "Backpropagation.h"
#include "Expansion.h"
#include "LeafEvaluator.h"
#include "NetworkLeaf.h"
#include "Priors.h"
#include "Selection.h"
#include "Solver.h"

namespace {

// One iteration with the given leaf evaluation: the position is carried
// down the descent, one move per level.
template <class Evaluator>
bool selectWith(Search& search, Node* root, Position pos, Evaluator& eval) {
  // A node's own visits leave out the priors it got as a child; they are
  // known from its parent's, level by level (the root's count as its own).
  const SearchSettings& settings = search.settings;
  const std::int32_t prior = settings.priorVisits;
  Node* node = root;
  std::int32_t own = root->getNumVisits();
  // The current node's threshold, asked once per level.
  std::int32_t at = prior > 0 ? priorAtFor(settings, *root) : 0;
  if (prior > 0 && !root->hasNoChildren() && own == at) givePriors(search, root, pos);
  while (!node->hasNoChildren()) {
    Node* next = getChildHighestUCT(search, node);
    if (next == nullptr) break;
    const bool gotPriors = prior > 0 && own >= at;
    node = next;
    pos.play(node->getGlobal(), node->getLocal());
    if (prior > 0) {
      own = node->getNumVisits() - (gotPriors ? prior : 0);
      at = priorAtFor(settings, *node);
      if (!node->hasNoChildren() && own == at) givePriors(search, node, pos);
    }
  }
  if (pos.winner != 0) {
    if (settings.policy.solver != 0.0 && pos.winner == node->getPlayer()) proveWin(search.above.root, node);
    backpropogate(search, node, pos.winner);
  } else if (!node->hasMove() || node->getNumVisits() != 0) {
    return expandAt(search, node, pos, eval);
  } else {
    backpropogate(search, node, eval.evaluate(pos));
  }
  return true;
}

// The playout evaluator, with the priors' network readied at start when the
// search gives priors.
PlayoutEvaluator evaluatorFrom(Search& search, const Position& start) {
  if (search.settings.priorVisits > 0) search.networkLeaf().begin(start);
  return PlayoutEvaluator{search.playout};
}

}  // namespace

bool select(Search& search, Node* root) { return select(search, root, root->position()); }

bool select(Search& search, Node* root, const Position& pos) {
  PlayoutEvaluator eval = evaluatorFrom(search, pos);
  return selectWith(search, root, pos, eval);
}

bool expand(Search& search, Node* node) {
  if (!node->hasNoChildren()) return true;
  const Position pos = node->position();
  PlayoutEvaluator eval = evaluatorFrom(search, pos);
  return expandAt(search, node, pos, eval);
}
