#include "Solver.h"

void proveWin(const Node* searchRoot, Node* node) {
  for (;;) {
    node->setProof(uct::Proof::moverWins);
    Node* parent = node == searchRoot ? nullptr : node->getParent();
    if (parent == nullptr) return;
    parent->setProof(uct::Proof::moverLoses);
    Node* grand = parent == searchRoot ? nullptr : parent->getParent();
    if (grand == nullptr) return;
    const Node* run = grand->runBegin();
    if (run == nullptr || !grand->hasEveryMove()) return;
    for (std::size_t i = 0; i < grand->getNumChildren(); ++i)
      if (run[i].getProof() != uct::Proof::moverLoses) return;
    node = grand;
  }
}
