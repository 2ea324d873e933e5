#pragma once

#include <cstdint>

class GameTree;
class Node;

// Frees the least visited parts of the tree below root (a node of tree) so that a search in a
// fixed node pool can go on for as long as its clock says: the subtrees of
// the nodes visited least are freed and those nodes become leaves again,
// keeping their own visits, wins, ties and proof, so their parents choose
// among them as before and a later visit expands them afresh. Root and its
// children always stay. Frees at least wanted nodes when the tree holds
// that many below root's children, else all it can; returns how many.
// Two walks over the tree: one to find the visit count to cut at, one to cut.
std::uint64_t trimTree(GameTree& tree, Node* root, std::uint64_t wanted);
