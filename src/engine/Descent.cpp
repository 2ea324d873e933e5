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
void selectWith(Search& search, Node* root, Position pos, Evaluator& eval) {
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
    expandAt(search, node, pos, eval);
  } else {
    backpropogate(search, node, eval.evaluate(pos));
  }
}

// Calls work with the playout evaluator, readying the priors' network at
// start when the search gives priors.
template <class Work>
void withEvaluator(Search& search, const Position& start, Work&& work) {
  if (search.settings.priorVisits > 0) search.networkLeaf().begin(start);
  PlayoutEvaluator eval{search.playout};
  work(eval);
}

}  // namespace

void select(Search& search, Node* root) { select(search, root, root->position()); }

void select(Search& search, Node* root, const Position& pos) {
  withEvaluator(search, pos, [&](auto& eval) { selectWith(search, root, pos, eval); });
}

void expand(Search& search, Node* node) {
  if (!node->hasNoChildren()) return;
  const Position pos = node->position();
  withEvaluator(search, pos, [&](auto& eval) { expandAt(search, node, pos, eval); });
}
