/*
 * Runs the search-convergence study on a tiny setup and checks its text report. The report must
 * come out the same on a second run. Its first line must count the kept positions that were
 * searched, meaning those with at least two visits. Every row after the column heads must give a
 * variant, an iteration count, that same position count, and two figures within [0, 1]. There must
 * be one row per variant and iteration count.
 */
#include "SearchConvergence.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace {

// Two games, keeping about one position in four, on small pools keep the study short. The
// iteration counts 16 and 256 give two rows per variant.
ConvergenceOptions tiny() {
  ConvergenceOptions o;
  o.games = 2;
  o.iterations = {16, 256};
  o.generator.seed = 5;
  o.generator.search = strongSettings();
  o.generator.poolNodes = 4000;
  o.generator.movePoolNodes = 1500;
  o.generator.keepOneIn = 4;
  o.variants = standardVariants();
  return o;
}

// Every kept position that was searched is studied by every variant at
// every count, and the figures are the same on every run.
TEST(SearchConvergence, EverySearchedKeptPositionIsCountedAndTheTextRepeats) {
  const ConvergenceOptions options = tiny();
  const std::string text = searchConvergence(options);
  EXPECT_EQ(searchConvergence(options), text);

  std::vector<Sample> samples;
  // The same generator options replay the same games, so these are the positions the study saw.
  generateGames(options.generator, 0, options.games, 1, samples);
  long long searched = 0;
  for (const Sample& s : samples) searched += s.visits >= 2 ? 1 : 0;
  ASSERT_GT(searched, 0);

  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "positions: " + std::to_string(searched) + ", labelled by searches of 4000 nodes");
  std::getline(lines, line);  // the column heads
  int rows = 0;
  while (std::getline(lines, line)) {
    char name[32];
    unsigned long long iterations = 0;
    long long positions = 0;
    double same = -1, mse = -1;
    // All five fields must parse; %31s leaves room for the terminator in name.
    ASSERT_EQ(std::sscanf(line.c_str(), "%31s %llu %lld %lf %lf", name, &iterations, &positions, &same, &mse), 5)
        << line;
    EXPECT_EQ(positions, searched) << line;
    EXPECT_GE(same, 0.0);
    EXPECT_LE(same, 1.0);
    EXPECT_GE(mse, 0.0);
    EXPECT_LE(mse, 1.0);
    ++rows;
  }
  EXPECT_EQ(rows, static_cast<int>(options.variants.size() * options.iterations.size()));
}

}  // namespace
