#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "UctScore.h"

namespace nnue {
struct Network;
}

// Everything that decides how a search plays, in one place. Each setting's
// name, kind, range, default and line of help are one row of the table
// behind applySetting (SearchSettings.cpp); every front end and tool reads
// its NAME=VALUE pairs through it. The defaults are the plain search of the
// console game; strongSettings() is the arena bot's. Leaves are judged by
// one random playout each.
struct SearchSettings {
  // Every setting at its table default.
  SearchSettings();

  // The selection score (exploration, tie_value, unvisited, solver).
  uct::Policy policy;
  // Share of the thinking time spent on the first, broad search, which makes
  // the decision; the second search deepens the chosen move for reuse on the
  // next turn, and gets little: the first has already searched it most.
  double firstSearchShare;
  // Network priors: when a node's own visits reach priorAt, each of its
  // children not yet decided gets priorVisits results in the proportions of
  // the network's verdict on it (prior, prior_at). 0 turns them off.
  std::int32_t priorVisits;
  std::int32_t priorAt;
  // A node with more children than this gets them at kWidePriorAt visits
  // instead (when priorAt is higher), so that its first visits already go
  // where the network points; 0: every node at priorAt. A free choice of
  // quadrant spreads the first visits thinly, and the node's value to its
  // parent suffers most there (prior_wide).
  std::int32_t priorWide;
  // The network of the priors (net=FILE); null: the built-in one.
  std::shared_ptr<const nnue::Network> network;
  // Searches of one move run at once, each on a tree and a pool of its own
  // (threads): each thread's tree keeps only its share of the root's moves
  // (every threads-th, in move order), so each move is searched by one
  // thread with that thread's whole time, and the move is the best of the
  // threads' most visited moves by their value (see ParallelSearch).
  int threads;
};

// The own visits at which a node with more children than priorWide gets its
// priors (unless priorAt is lower): the first visit after it has children.
inline constexpr std::int32_t kWidePriorAt = 2;

// The settings that won matches, the arena bot's, as a named list applied
// over the defaults: 64 results of the network's priors for each child of a
// node with 4 visits of its own, or with 2 (as soon as it has children) when
// the node has more than 9 children, that is when its mover may play
// anywhere.
inline constexpr const char* kStrongSettings[] = {"prior=64", "prior_at=4", "prior_wide=9"};
SearchSettings strongSettings();

// Sets the setting called name from its text. Returns nullopt when done, or
// a one-line message naming the setting and its range (or the unknown name),
// changing nothing.
std::optional<std::string> applySetting(SearchSettings& settings, std::string_view name, std::string_view value);
// The same for "NAME=VALUE".
std::optional<std::string> applySetting(SearchSettings& settings, std::string_view assignment);

// The table for usage texts: one line per setting, "  NAME=RANGE  help
// (default D)", with the defaults of base.
std::string settingsHelp(const SearchSettings& base = SearchSettings());

// The settings that shape a search's play (all but threads and net) as
// "NAME=VALUE" pairs separated by blanks, in the table's order, the numbers
// exactly ("%a"): for fingerprints of what made some data.
std::string describeSettings(const SearchSettings& settings);

// The names of the settings, in the table's order.
std::vector<std::string> settingNames();
