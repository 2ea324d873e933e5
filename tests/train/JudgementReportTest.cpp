#include "JudgementReport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>

#include "NetworkFixtures.h"
#include "ProcessRunner.h"
#include "WeightsFile.h"

namespace {

// The first ten positions of a seeded game (X to move at the even ones), each
// won in the end by its side to move; the search gave X's positions all its
// playouts as wins and O's none.
std::vector<Sample> tenPositions() {
  const std::vector<Position> game = nnue::testing::randomGame(3);
  std::vector<Sample> samples;
  for (int i = 0; i < 10; ++i) {
    Sample s;
    s.position = game[i];
    s.result = 1;
    s.wins = i % 2 == 0 ? 4 : 0;
    s.visits = 4;
    samples.push_back(s);
  }
  return samples;
}

// All weights zero: every verdict is an even third each, an expected score of 1/2.
FloatNetwork blank() {
  FloatNetwork model(1);
  std::fill(model.weights.begin(), model.weights.end(), 0.0f);
  return model;
}

std::vector<std::string> lines(const std::string& text) { return linesOf(text); }

bool hasLine(const std::string& text, const std::string& line) {
  for (const std::string& l : linesOf(text))
    if (l == line) return true;
  return false;
}

TEST(JudgementReport, FiguresOfAnEvenVerdictAreTheHandWorkedOnes) {
  const FloatNetwork model = blank();
  const auto net = std::make_unique<nnue::Network>(model.toNetwork());
  JudgementOptions options;
  options.playouts = 4;
  const std::string text = judgementReport(tenPositions(), model, *net, options);
  EXPECT_EQ(lines(text).front(), "held-out positions: 10");
  // Predicted 1/2 everywhere; labels 1 and 0 in turn; every outcome a win.
  EXPECT_TRUE(hasLine(text, "  0.5-0.6         10          0.5000      0.5000        1.0000")) << text;
  EXPECT_TRUE(hasLine(text, "  0.4-0.5          0               -           -             -")) << text;
  // (1/2 - 1)^2 = (1/2 - 0)^2 = 1/4, and ln 3 = 1.0986 for any target.
  EXPECT_TRUE(hasLine(text, "  quantised  all               10      0.2500       0.2500      1.0986      1.0986")) << text;
  EXPECT_TRUE(hasLine(text, "  float      X to move          5      0.2500       0.2500      1.0986      1.0986")) << text;
  EXPECT_TRUE(hasLine(text, "  float      ply 21-40          0           -            -           -           -")) << text;
  // One result drawn from each verdict, smoothed as one playout: a drawn
  // outcome costs ln(2.5 / 1.5), any other ln(2.5 / 0.5), so the mean over
  // the ten positions (every outcome a win) is one of eleven values.
  bool sampledRow = false;
  for (const std::string& line : lines(text)) {
    double mseLabel = 0, mseOutcome = 0, ceLabel = 0, ceOutcome = 0;
    if (std::sscanf(line.c_str(), "  sampled    all %*d %lf %lf %lf %lf", &mseLabel, &mseOutcome, &ceLabel,
                    &ceOutcome) != 4)
      continue;
    sampledRow = true;
    bool possible = false;
    for (int won = 0; won <= 10; ++won)
      possible |= std::abs(ceOutcome - (won * std::log(2.5 / 1.5) + (10 - won) * std::log(2.5 / 0.5)) / 10) < 1e-4;
    EXPECT_TRUE(possible) << line;
  }
  EXPECT_TRUE(sampledRow) << text;
  EXPECT_TRUE(hasLine(text, "quantisation: |float - quantised| expected score: mean 0.0000, max 0.0000; "
                            "most likely result differs on 0 of 10 positions"))
      << text;
}

// Three children of a game's position, labelled 0.9, 0.5 and 0.1 for their
// side to move, put just before the game's next position (another child,
// labelled 0): one run of four siblings, six pairs, which an even verdict
// orders half right. The game's other positions follow one another and
// are never siblings.
TEST(JudgementReport, SiblingPairsAreFoundAndOrdered) {
  std::vector<Sample> samples = tenPositions();
  const Position parent = samples[4].position;
  std::vector<Sample> children;
  for (int q = 0; q < 9 && children.size() < 3; ++q)
    for (int c = 0; c < 9 && children.size() < 3; ++c)
      if (parent.isLegal(q, c)) {
        Sample child;
        child.position = parent;
        child.position.play(q, c);
        child.visits = 10;
        child.wins = static_cast<std::uint32_t>(9 - 4 * children.size());
        children.push_back(child);
      }
  ASSERT_EQ(children.size(), 3u);
  samples.insert(samples.begin() + 5, children.begin(), children.end());
  const FloatNetwork model = blank();
  const auto net = std::make_unique<nnue::Network>(model.toNetwork());
  JudgementOptions options;
  options.playouts = 0;
  const std::string text = judgementReport(samples, model, *net, options);
  EXPECT_TRUE(hasLine(text, "siblings: 1 runs, 6 pairs whose labels differ by 0.05 or more")) << text;
  EXPECT_TRUE(hasLine(text, "  ordered as the label: quantised 0.5000, sampled " +
                                text.substr(text.find("sampled ", text.find("ordered as")) + 8, 6)))
      << text;
}

TEST(JudgementReport, TheSameInputsGiveTheSameTextAndTheSeedMovesOnlyThePlayouts) {
  const auto net = nnue::testing::randomNetwork(5);
  const FloatNetwork model = FloatNetwork::fromNetwork(*net);
  const std::vector<Sample> samples = tenPositions();
  JudgementOptions options;
  options.playouts = 8;
  const std::string text = judgementReport(samples, model, *net, options);
  EXPECT_EQ(judgementReport(samples, model, *net, options), text);
  options.seed = 2;
  const std::string reseeded = judgementReport(samples, model, *net, options);
  EXPECT_NE(reseeded, text);
  // Every line but the playouts' rows and the calibration rows stays.
  for (const std::string& line : lines(text)) {
    if (line.find("playouts") == std::string::npos && line.find("sampled") == std::string::npos &&
        line.find("  0.") != 0) {
      EXPECT_TRUE(hasLine(reseeded, line)) << line;
    }
  }
  options.playouts = 0;
  EXPECT_EQ(judgementReport(samples, model, *net, options).find("playouts"), std::string::npos);
}

TEST(JudgementReport, TheTrainerPrintsItForAWeightsFile) {
  const TempDir dir;
  const auto net = nnue::testing::randomNetwork(6);
  const std::vector<std::uint8_t> weights = nnue::saveNetwork(*net);
  std::ofstream(dir.file("net.nnue"), std::ios::binary)
      .write(reinterpret_cast<const char*>(weights.data()), static_cast<std::streamsize>(weights.size()));
  trainingdata::save(dir.file("held.bin"), trainingdata::singleGame(tenPositions()));
  ProcessOptions process;
  process.cwd = dir.path();
  const SessionResult r =
      runProcess(binaryFromEnvironment("UTTT_TRAIN_BINARY"),
                 {"uttt_train", "--report", "held.bin", "--net", "net.nnue", "--playouts", "3", "--report-seed", "9"},
                 process);
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  JudgementOptions options;
  options.playouts = 3;
  options.seed = 9;
  EXPECT_EQ(r.out, judgementReport(tenPositions(), FloatNetwork::fromNetwork(*net), *net, options));
}

}  // namespace
