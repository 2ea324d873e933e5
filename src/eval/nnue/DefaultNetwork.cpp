#include "DefaultNetwork.h"

#include <memory>

#include "WeightsFile.h"

// Generated at build time from default.nnue and valued.nnue (see EmbedFile.cmake).
extern const unsigned char kEmbeddedNetwork[];
extern const std::size_t kEmbeddedNetworkSize;
extern const unsigned char kEmbeddedValuedNetwork[];
extern const std::size_t kEmbeddedValuedNetworkSize;

namespace nnue {

const Network& defaultNetwork() {
  static const std::unique_ptr<Network> net = loadNetwork(defaultNetworkBytes(), defaultNetworkSize());
  return *net;
}

const std::uint8_t* defaultNetworkBytes() { return kEmbeddedNetwork; }
std::size_t defaultNetworkSize() { return kEmbeddedNetworkSize; }

const Network& valuedNetwork() {
  static const std::unique_ptr<Network> net = loadNetwork(valuedNetworkBytes(), valuedNetworkSize());
  return *net;
}

const std::uint8_t* valuedNetworkBytes() { return kEmbeddedValuedNetwork; }
std::size_t valuedNetworkSize() { return kEmbeddedValuedNetworkSize; }

}  // namespace nnue
