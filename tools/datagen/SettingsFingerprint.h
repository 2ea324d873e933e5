#pragma once

#include <cstdint>
#include <string>

#include "DataGenerator.h"

// The generation settings that shape a run's games, other than the seed, in
// one line of text, and its 64-bit fingerprint (FNV-1a of the text), which
// data files record so that shards made with different settings never merge.
// The game range and the worker count are not settings: they do not change
// a game. A move pool of 0 counts as the search pool it stands for, and a
// network as the FNV-1a of its weights file; the search settings as the
// table describes them.
std::string settingsText(const GeneratorOptions& options);
std::uint64_t settingsFingerprint(const GeneratorOptions& options);
