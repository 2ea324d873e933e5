#pragma once

#include <cstddef>
#include <cstdint>

#include "Network.h"

namespace nnue {

// The network shipped with the program: default.nnue, built into the binary
// so that the program needs no file beside it. Loaded on first use and kept;
// a broken embedded file throws LoadError as any file would (a test loads
// it, so a build that ships one fails its tests).
const Network& defaultNetwork();

// The embedded file's bytes, exactly as in the source tree.
const std::uint8_t* defaultNetworkBytes();
std::size_t defaultNetworkSize();

// The network shipped for the search that values every child as it is made
// (value_children): valued.nnue, the default network trained on from that
// search's own games, towards half their results and half the search's
// values, built in and loaded as defaultNetwork is. Those values are expected
// scores with no draw share of their own, so the network's draw share is
// learnt from the results alone, and the priors keep the default network.
const Network& valuedNetwork();
const std::uint8_t* valuedNetworkBytes();
std::size_t valuedNetworkSize();

}  // namespace nnue
