#pragma once

#include "Node.h"

// Marks what a finished game proves: the player who moved into node won the
// game there, so node is a won position for its mover, the position above is
// lost for its own mover (a winning reply exists), and a position whose
// every move is lost is won for the player who moved into it. Proofs go no
// higher than searchRoot, and a node whose children are not every legal move
// (a caller changed them) is not judged by them.
void proveWin(const Node* searchRoot, Node* node);
