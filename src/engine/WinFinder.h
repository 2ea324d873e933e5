#pragma once

#include <memory>

#include "Move.h"
#include "Node.h"

// The first move, in quadrant then cell order, that wins the whole game at
// once for the player to move; empty when there is none. Changes nothing.
std::unique_ptr<Move> isWin(Node* node);
