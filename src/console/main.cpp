#include <algorithm>
#include <charconv>
#include <ctime>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>

#include "Game.h"
#include "Modes.h"
#include "SearchSettings.h"
#include "Usage.h"

namespace {

// The interactive game's threads unless told: one per core, at most 8 (the
// trees share one pool, so more threads only make each tree smaller).
int defaultThreads() {
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(cores, 1u, 8u));
}

}  // namespace

// Picks the mode: the first argument (the program's own name included) that
// is exactly "-a", "-s", "-h", "--help" or "--version" decides; without one,
// the interactive game runs. So "uttt -s --help" plays self-play and
// "uttt --help -s" prints the usage. "--network" anywhere makes the
// interactive game's computer weigh the value network's priors in beside
// its random playouts; "--threads N" and NAME=VALUE search settings set up
// the game's computer too, and a bad one ends the program with a message.
int main(int argc, char* argv[]) {
  Search& search = consoleSearch();
  search.expansion.reseed(static_cast<std::uint32_t>(std::time(nullptr)));
  bool network = false;
  int threads = defaultThreads();
  SearchSettings settings = search.settings;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--network") {
      network = true;
      continue;
    }
    if (arg == "--threads" || arg.find('=') != std::string_view::npos) {
      std::optional<std::string> error;
      if (arg == "--threads") {
        error = i + 1 < argc ? applySetting(settings, "threads", argv[++i])
                             : std::optional<std::string>("--threads needs a number of threads");
        if (!error) threads = settings.threads;
      } else if (i > 0) {
        error = applySetting(settings, arg);
        if (!error && arg.starts_with("threads=")) threads = settings.threads;
      }
      if (error) {
        std::cerr << "uttt: " << *error << std::endl;
        return 2;
      }
      continue;
    }
    if (arg == "-a") {
      analyze();
      return 0;
    }
    if (arg == "-s") {
      search.settings = settings;
      for (int n = 0; n < 20; ++n) selfPlay();
      return 0;
    }
    if (arg == "-h" || arg == "--help") {
      printUsage(std::cout);
      return 0;
    }
    if (arg == "--version") {
      printVersion(std::cout);
      return 0;
    }
  }
  if (network) {
    const SearchSettings strong = strongSettings();
    settings.priorVisits = strong.priorVisits;
    settings.priorAt = strong.priorAt;
    settings.priorWide = strong.priorWide;
  }
  search.settings = settings;
  setConsoleThreads(threads);
  play();
  return 0;
}
