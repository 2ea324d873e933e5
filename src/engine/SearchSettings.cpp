#include "SearchSettings.h"

#include <cstdlib>
#include <cstdio>
#include <cmath>
#include <functional>
#include <limits>
#include <sstream>

#include "WeightsFile.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// One row of the table. A number is accepted in [low, high], or (low, high]
// with lowOpen, and must be whole with integral; a choice or a file name is
// parsed by `parse` alone.
struct Setting {
  const char* name;
  const char* range;  // as the messages and the help show it
  const char* help;
  double low;
  bool lowOpen;
  double high;
  bool integral;
  std::function<void(SearchSettings&, double)> set;
  std::function<double(const SearchSettings&)> get;
  // For settings that are not numbers: their value as text.
  std::function<std::string(const SearchSettings&)> show;
  // For settings that are not numbers: nullopt when parsed and set.
  std::function<std::optional<std::string>(SearchSettings&, std::string_view)> parse;
};

std::string shown(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

// Exactly, for fingerprints: the shortest text need not round-trip.
std::string exact(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%a", v);
  return text;
}

const std::vector<Setting>& table() {
  static const std::vector<Setting> rows = {
      {"exploration", "above 0 to 100", "weight of the exploration term of the selection score", 0, true, 100,
       false, [](SearchSettings& s, double v) { s.policy.exploration = v; },
       [](const SearchSettings& s) -> double { return s.policy.exploration; }, {}, {}},
      {"tie_value", "a share from 0 to 1", "what a tie is worth to both players, as a share of a win", 0, false, 1, false,
       [](SearchSettings& s, double v) { s.policy.tieValue = v; },
       [](const SearchSettings& s) -> double { return s.policy.tieValue; }, {}, {}},
      {"unvisited", "above 0, inf allowed", "score of a child without visits (inf: every child once first)", 0,
       true, kInfinity, false, [](SearchSettings& s, double v) { s.policy.unvisited = v; },
       [](const SearchSettings& s) -> double { return s.policy.unvisited; }, {}, {}},
      {"solver", "0 to 1", "whether proven results override the statistics (1) or not (0)", 0, false, 1, false,
       [](SearchSettings& s, double v) { s.policy.solver = v; },
       [](const SearchSettings& s) -> double { return s.policy.solver; }, {}, {}},
      {"first_search_share", "a share from 0 to 1", "share of the time for the broad search that chooses the move", 0, false,
       1, false, [](SearchSettings& s, double v) { s.firstSearchShare = v; },
       [](const SearchSettings& s) -> double { return s.firstSearchShare; }, {}, {}},
      {"prior", "a whole number from 0 to 1000000", "results of the network's priors given to each child (0: none)",
       0, false, 1e6, true, [](SearchSettings& s, double v) { s.priorVisits = static_cast<std::int32_t>(v); },
       [](const SearchSettings& s) -> double { return s.priorVisits; }, {}, {}},
      {"prior_at", "a whole number from 0 to 1000000", "own visits of a node when its children get their priors",
       0, false, 1e6, true, [](SearchSettings& s, double v) { s.priorAt = static_cast<std::int32_t>(v); },
       [](const SearchSettings& s) -> double { return s.priorAt; }, {}, {}},
      {"prior_wide", "a whole number from 0 to 1000000",
       "nodes with more children than this get their priors at 2 visits (0: none do)", 0, false, 1e6, true,
       [](SearchSettings& s, double v) { s.priorWide = static_cast<std::int32_t>(v); },
       [](const SearchSettings& s) -> double { return s.priorWide; }, {}, {}},
      {"net", "a weights file", "the network's weights from a file instead of the built-in ones", 0, false, 0,
       false, {}, {}, [](const SearchSettings& s) { return s.network ? std::string("(file)") : std::string("built-in"); },
       [](SearchSettings& s, std::string_view text) -> std::optional<std::string> {
         try {
           s.network = nnue::loadNetworkFile(std::string(text));
         } catch (const std::exception& e) {
           return std::string(e.what());
         }
         return std::nullopt;
       }},
      {"threads", "a whole number from 1 to 64", "searches of one move at once, each on its own tree and core", 1,
       false, 64, true, [](SearchSettings& s, double v) { s.threads = static_cast<int>(v); },
       [](const SearchSettings& s) -> double { return s.threads; }, {}, {}},
  };
  return rows;
}

// The whole text as a decimal number (or inf, nan). strtod rather than
// from_chars: the page's C++ library has no from_chars for doubles.
bool parseNumber(std::string_view text, double& value) {
  if (text.empty() || text.size() > 64) return false;
  const char first = text.front();
  if (!(first == '-' || first == '.' || (first >= '0' && first <= '9') || first == 'i' || first == 'n')) return false;
  const std::string copy(text);
  if (copy.find_first_of("xXpP") != std::string::npos) return false;  // no hexadecimal
  char* end = nullptr;
  value = std::strtod(copy.c_str(), &end);
  return end == copy.c_str() + copy.size();
}

}  // namespace

SearchSettings strongSettings() {
  SearchSettings s;
  s.priorVisits = 64;
  s.priorAt = 4;
  s.priorWide = 9;
  return s;
}

std::optional<std::string> applySetting(SearchSettings& settings, std::string_view name, std::string_view value) {
  for (const Setting& row : table()) {
    if (name != row.name) continue;
    const std::string bad = "bad value \"" + std::string(value) + "\" for " + row.name + " (" + row.range + ")";
    if (row.parse) {
      SearchSettings changed = settings;
      std::optional<std::string> error = row.parse(changed, value);
      if (error) return error->empty() ? bad : *error;
      settings = std::move(changed);
      return std::nullopt;
    }
    double v = 0;
    if (!parseNumber(value, v) || std::isnan(v) || v < row.low || (row.lowOpen && v == row.low) || v > row.high ||
        (row.integral && v != std::floor(v)))
      return bad;
    row.set(settings, v);
    return std::nullopt;
  }
  return "unknown setting \"" + std::string(name) + "\"";
}

std::optional<std::string> applySetting(SearchSettings& settings, std::string_view assignment) {
  const std::size_t eq = assignment.find('=');
  if (eq == std::string_view::npos)
    return "expected NAME=VALUE for a setting, got \"" + std::string(assignment) + "\"";
  return applySetting(settings, assignment.substr(0, eq), assignment.substr(eq + 1));
}

std::string settingsHelp(const SearchSettings& base) {
  std::string out;
  for (const Setting& row : table()) {
    out += "  ";
    out += row.name;
    out += "=";
    out += row.range;
    out += "\n      ";
    out += row.help;
    out += " (default " + (row.get ? shown(row.get(base)) : row.show(base)) + ")\n";
  }
  return out;
}

std::vector<std::string> settingNames() {
  std::vector<std::string> names;
  for (const Setting& row : table()) names.emplace_back(row.name);
  return names;
}

std::string describeSettings(const SearchSettings& settings) {
  std::string out;
  for (const Setting& row : table()) {
    const std::string_view name = row.name;
    if (name == "threads" || name == "net") continue;
    if (!out.empty()) out += ' ';
    out += row.name;
    out += '=';
    out += row.get ? exact(row.get(settings)) : row.show(settings);
  }
  return out;
}
