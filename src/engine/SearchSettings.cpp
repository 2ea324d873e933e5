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

// What a setting's value is; the range text of the help and of refusals
// follows from it and the row's bounds.
enum class Kind {
  share,  // a decimal number in [0, 1]
  real,   // a decimal number in [low, high], or (low, high] with lowOpen
  whole,  // a whole number in [low, high]
  file,   // a weights file's name
};

// One row of the table: everything about one setting. The defaults of
// SearchSettings are the rows' defaults.
struct Setting {
  const char* name;
  const char* help;
  Kind kind;
  double low;
  bool lowOpen;
  double high;
  double byDefault;  // numbers only; a file setting has none
  // Whether it changes how the search plays, as describeSettings lists them
  // (how many cores and which weights file hold the network do not).
  bool shapesPlay;
  std::function<void(SearchSettings&, double)> set;
  std::function<double(const SearchSettings&)> get;
};

// A bound as the texts show it: whole numbers without an exponent.
std::string shown(double v) {
  if (std::isinf(v)) return "inf";
  if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  std::ostringstream out;
  out << v;
  return out.str();
}

std::string rangeOf(const Setting& row) {
  switch (row.kind) {
    case Kind::share:
      return "a share from 0 to 1";
    case Kind::whole:
      return "a whole number from " + shown(row.low) + " to " + shown(row.high);
    case Kind::file:
      return "a weights file";
    case Kind::real:
      break;
  }
  const std::string low = (row.lowOpen ? "above " : "") + shown(row.low);
  return std::isinf(row.high) ? low + ", inf allowed" : low + " to " + shown(row.high);
}

// Exactly, for fingerprints: the shortest text need not round-trip.
std::string exact(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%a", v);
  return text;
}

const std::vector<Setting>& table() {
  static const std::vector<Setting> rows = {
      {"exploration", "weight of the exploration term of the selection score", Kind::real, 0, true, 100, 0.5, true,
       [](SearchSettings& s, double v) { s.policy.exploration = v; },
       [](const SearchSettings& s) { return s.policy.exploration; }},
      {"tie_value", "what a tie is worth to both players, as a share of a win", Kind::share, 0, false, 1, 0.3, true,
       [](SearchSettings& s, double v) { s.policy.tieValue = v; },
       [](const SearchSettings& s) { return s.policy.tieValue; }},
      {"unvisited", "score of a child without visits (inf: every child once first)", Kind::real, 0, true, kInfinity,
       kInfinity, true, [](SearchSettings& s, double v) { s.policy.unvisited = v; },
       [](const SearchSettings& s) { return s.policy.unvisited; }},
      {"solver", "whether proven results override the statistics (1) or not (0)", Kind::real, 0, false, 1, 1, true,
       [](SearchSettings& s, double v) { s.policy.solver = v; },
       [](const SearchSettings& s) { return s.policy.solver; }},
      {"first_search_share", "share of the time for the broad search that chooses the move", Kind::share, 0, false,
       1, 0.97, true, [](SearchSettings& s, double v) { s.firstSearchShare = v; },
       [](const SearchSettings& s) { return s.firstSearchShare; }},
      {"prior", "results of the network's priors given to each child (0: none)", Kind::whole, 0, false, 1e6, 0, true,
       [](SearchSettings& s, double v) { s.priorVisits = static_cast<std::int32_t>(v); },
       [](const SearchSettings& s) -> double { return s.priorVisits; }},
      {"prior_at", "own visits of a node when its children get their priors", Kind::whole, 0, false, 1e6, 4, true,
       [](SearchSettings& s, double v) { s.priorAt = static_cast<std::int32_t>(v); },
       [](const SearchSettings& s) -> double { return s.priorAt; }},
      {"prior_wide", "nodes with more children than this get their priors at 2 visits (0: none do)", Kind::whole, 0,
       false, 1e6, 0, true, [](SearchSettings& s, double v) { s.priorWide = static_cast<std::int32_t>(v); },
       [](const SearchSettings& s) -> double { return s.priorWide; }},
      {"net", "the network's weights from a file instead of the built-in ones", Kind::file, 0, false, 0, 0, false,
       {}, {}},
      {"threads", "searches of one move at once, each on its own tree and core", Kind::whole, 1, false, 64, 1, false,
       [](SearchSettings& s, double v) { s.threads = static_cast<int>(v); },
       [](const SearchSettings& s) -> double { return s.threads; }},
  };
  return rows;
}

// The value of a row as the help and the fingerprints show it.
std::string valueOf(const Setting& row, const SearchSettings& s, bool exactly) {
  if (row.kind == Kind::file) return s.network ? "(file)" : "built-in";
  return exactly ? exact(row.get(s)) : shown(row.get(s));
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

SearchSettings::SearchSettings() {
  for (const Setting& row : table())
    if (row.kind != Kind::file) row.set(*this, row.byDefault);
}

SearchSettings strongSettings() {
  SearchSettings s;
  for (const char* assignment : kStrongSettings) applySetting(s, assignment);
  return s;
}

std::optional<std::string> applySetting(SearchSettings& settings, std::string_view name, std::string_view value) {
  for (const Setting& row : table()) {
    if (name != row.name) continue;
    if (row.kind == Kind::file) {
      try {
        settings.network = nnue::loadNetworkFile(std::string(value));
      } catch (const std::exception& e) {
        return std::string(e.what());
      }
      return std::nullopt;
    }
    double v = 0;
    if (!parseNumber(value, v) || std::isnan(v) || v < row.low || (row.lowOpen && v == row.low) || v > row.high ||
        (row.kind == Kind::whole && v != std::floor(v)))
      return "bad value \"" + std::string(value) + "\" for " + row.name + " (" + rangeOf(row) + ")";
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
    out += rangeOf(row);
    out += "\n      ";
    out += row.help;
    out += " (default " + valueOf(row, base, false) + ")\n";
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
    if (!row.shapesPlay) continue;
    if (!out.empty()) out += ' ';
    out += row.name;
    out += '=';
    out += valueOf(row, settings, true);
  }
  return out;
}
