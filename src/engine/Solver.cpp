/*
 * Marks node won and its parent lost, then climbs two levels while every grandparent move is lost.
 */
#include "Solver.h"

void proveWin(const Node* searchRoot, Node* node) {
  for (;;) {
    node->setProof(uct::Proof::moverWins);
    Node* parent = node == searchRoot ? nullptr : node->getParent();
    if (parent == nullptr) return;
    parent->setProof(uct::Proof::moverLoses);
    Node* grand = parent == searchRoot ? nullptr : parent->getParent();
    if (grand == nullptr) return;
    // Children that are not every move prove nothing.
    if (!grand->hasEveryMove()) return;
    for (const Node& child : grand->getChildren())
      if (child.getProof() != uct::Proof::moverLoses) return;
    node = grand;
  }
}
