/*
 * Measures how close short searches come to deep-search labels. For each kept position, the
 * generator's callback replays the game's moves into each variant's own single-threaded search. It
 * runs select up to each rising iteration count in turn. At each count it tallies whether the most
 * visited root child is the searched move, and the squared error of that child's value against the
 * label. Every search is reseeded from the seed and the position's number, and its tree is cleared
 * afterwards. The tallies are then printed per variant and count.
 */
#include "SearchConvergence.h"

#include <cstdio>
#include <memory>

#include "Backpropagation.h"
#include "Descent.h"
#include "Node.h"
#include "NodePool.h"
#include "Search.h"
#include "SearchDriver.h"
#include "SearchSettings.h"

namespace {

// Enough for the largest count the tool is meant for (a few thousand
// iterations, each making at most 81 nodes).
constexpr std::uint64_t kShortPoolNodes = std::uint64_t{1} << 20;

// Totals for one variant at one iteration count, divided by positions only when printed.
struct Tally {
  long long positions = 0;
  long long sameMove = 0;
  double squaredError = 0.0;
};

// The 256-byte buffer holds one formatted piece; snprintf cuts off anything longer.
void append(std::string& out, const char* format, auto... args) {
  char line[256];
  std::snprintf(line, sizeof line, format, args...);
  out += line;
}

}  // namespace

std::vector<ConvergenceVariant> standardVariants() {
  std::vector<ConvergenceVariant> variants;
  SearchSettings bot = strongSettings();
  SearchSettings playouts = bot;
  // The bot's settings with no prior visits, so the short search rests on playouts alone.
  playouts.priorVisits = 0;
  variants.push_back({"playouts", playouts});
  variants.push_back({"bot", bot});
  return variants;
}

std::string searchConvergence(const ConvergenceOptions& options) {
  const std::size_t counts = options.iterations.size();
  std::vector<std::vector<Tally>> tallies(options.variants.size(), std::vector<Tally>(counts));
  std::vector<std::unique_ptr<Search>> searches;
  for (const ConvergenceVariant& v : options.variants) {
    SearchSettings settings = v.settings;
    settings.threads = 1;
    searches.push_back(std::make_unique<Search>(settings, kShortPoolNodes, options.seed));
  }
  long long positions = 0;
  GeneratorOptions generator = options.generator;
  generator.onKept = [&](const std::vector<int>& moves, int searched, const Sample& sample) {
    if (sample.visits < 2) return;  // a winning move, played without a search
    ++positions;
    // The deep search's value, e.g. 30 wins and 10 ties in 50 visits give (30 + 5) / 50 = 0.7.
    const double label = (sample.wins + 0.5 * sample.ties) / sample.visits;
    for (std::size_t v = 0; v < searches.size(); ++v) {
      Search& search = *searches[v];
      // The first kept position uses seed + 1, so a position's figures do not depend on other
      // variants or positions.
      search.reseed(options.seed + static_cast<std::uint32_t>(positions));
      GameTree& tree = search.tree();
      Node* root = tree.reset();
      for (int m : moves) root = tree.play(Move::fromCode(m));
      {
        const Position rootPosition = root->position();
        const SearchScope scope(search, root);
        std::uint64_t done = 0;
        for (std::size_t k = 0; k < counts; ++k) {
          // The counts rise, so iterations carry over: reaching 512 after 64 adds 448. The loop
          // also stops once free pool nodes fall to kFreeNodeThreshold, and later counts then see
          // no more iterations.
          while (done < options.iterations[k] && search.pool().size() > kFreeNodeThreshold) {
            select(search, root, rootPosition);
            ++done;
          }
          const Node* best = nullptr;
          for (const Node& child : root->getChildren())
            if (best == nullptr || child.getNumVisits() > best->getNumVisits()) best = &child;
          // With no visited child, the position is left out of this count's tally, so t.positions
          // can be below positions.
          if (best == nullptr || best->getNumVisits() == 0) continue;
          const double value = (best->getNumWins() + 0.5 * best->getNumTies()) /
                               best->getNumVisits();
          Tally& t = tallies[v][k];
          ++t.positions;
          t.sameMove += best->getMoveCode() == searched ? 1 : 0;
          t.squaredError += (value - label) * (value - label);
        }
      }
      // Runs after the scope closes, freeing the pool for the next variant.
      tree.clear();
    }
  };
  std::vector<Sample> samples;
  generateGames(generator, 0, options.games, 1, samples);

  std::string out;
  append(out, "positions: %lld, labelled by searches of %llu nodes\n", positions,
         static_cast<unsigned long long>(options.generator.poolNodes));
  out += "short search  iterations  positions  same move  mse of its value\n";
  for (std::size_t v = 0; v < options.variants.size(); ++v)
    for (std::size_t k = 0; k < counts; ++k) {
      const Tally& t = tallies[v][k];
      append(out, "%-12s  %10llu  %9lld", options.variants[v].name.c_str(),
             static_cast<unsigned long long>(options.iterations[k]), t.positions);
      // A count no position reached prints dashes instead of dividing by zero.
      if (t.positions == 0)
        out += "          -                 -\n";
      else
        append(out, "  %9.4f  %16.4f\n", static_cast<double>(t.sameMove) / t.positions,
               t.squaredError / t.positions);
    }
  return out;
}
