/*
 * Writes the generator options and the search settings' description as one text, and hashes that
 * text with FNV-1a into a 64-bit fingerprint.
 */
#include "SettingsFingerprint.h"

#include <cinttypes>
#include <cstdio>
#include <vector>

#include "WeightsFile.h"

std::string settingsText(const GeneratorOptions& o) {
  // Stays 0 without a network; otherwise it is the FNV-1a hash of the network's saved bytes.
  std::uint64_t network = 0;
  if (o.search.network) {
    const std::vector<std::uint8_t> bytes = nnue::saveNetwork(*o.search.network);
    network = trainingdata::fnv1a64(bytes.data(), bytes.size());
  }
  // A movePoolNodes of 0 is written as poolNodes, so both ways of giving the same move budget
  // yield the same text and fingerprint.
  char text[512];
  // %a writes the share's exact binary value.
  std::snprintf(text, sizeof text,
                "pool %" PRIu64 " opening %d-%d keep-one-in %d move-pool %" PRIu64
                " random-moves %a children %d network %016" PRIx64 " ",
                o.poolNodes, o.minOpening, o.maxOpening, o.keepOneIn,
                o.movePoolNodes != 0 ? o.movePoolNodes : o.poolNodes, o.randomMoveShare, o.childMinVisits, network);
  return text + describeSettings(o.search);
}

std::uint64_t settingsFingerprint(const GeneratorOptions& options) {
  const std::string text = settingsText(options);
  return trainingdata::fnv1a64(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}
