#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DataGenerator.h"
#include "SearchSettings.h"

// How close short searches of several kinds come to what a deep search
// says of the same positions: the question a leaf evaluation must answer
// well, asked of the whole search that uses it rather than of one verdict.

// One kind of short search: its name in the text and its settings.
struct ConvergenceVariant {
  std::string name;
  SearchSettings settings;
};

struct ConvergenceOptions {
  // The games, as uttt_datagen plays them, and the deep searches of their
  // kept positions (generator.poolNodes), which are the reference.
  GeneratorOptions generator;
  int games = 10;
  // Iterations of each short search at which it is looked at, rising.
  std::vector<std::uint64_t> iterations = {64, 512, 4096};
  std::vector<ConvergenceVariant> variants;
  // The short searches' generators start from this seed and the position's
  // number, so each position's figures depend on nothing else.
  std::uint32_t seed = 1;
};

// The bot's search and the same without priors (playouts alone).
std::vector<ConvergenceVariant> standardVariants();

// Plays the games and, for every kept position whose deep search ran (a
// move that wins at once is not searched), searches it afresh with each
// variant up to the largest iteration count, noting at each count the most
// visited move and its value (win + draw / 2 for the side to move). Returns
// plain text of fixed layout: per variant and count, the share of positions
// where that move is the deep search's and the mean squared error of its
// value against the deep search's value of its own move. The same options
// give the same text.
std::string searchConvergence(const ConvergenceOptions& options);
