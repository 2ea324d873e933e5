// Every front end reads the one table of search settings: each takes every
// setting, and refuses a bad name or value with the table's message; each
// answers --help.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "ProcessRunner.h"

namespace {

const std::vector<std::string> kEverySetting = {
    "exploration=0.6", "tie_value=0.4", "unvisited=inf", "solver=0",      "first_search_share=0.9",
    "prior=8",       "prior_at=2",    "prior_wide=9",
    "threads=2"};

SessionResult run(const char* variable, std::vector<std::string> argv) {
  return runProcess(binaryFromEnvironment(variable), argv, ProcessOptions());
}

// Each front end's command with the settings where they go.
std::vector<std::pair<const char*, std::vector<std::string>>> commands(const std::vector<std::string>& settings) {
  const std::string out = ::testing::TempDir() + "settings_data.bin";
  std::vector<std::string> bot = {"uttt_bot", "0.01"};
  std::vector<std::string> game = {"uttt"};
  std::vector<std::string> data = {"uttt_datagen", "--games", "1", "--pool", "2000", "--out", out};
  bot.insert(bot.end(), settings.begin(), settings.end());
  game.insert(game.end(), settings.begin(), settings.end());
  game.push_back("-a");  // the analyser reads no game from an empty input
  data.insert(data.end(), settings.begin(), settings.end());
  return {{"UTTT_BOT_BINARY", bot}, {"UTTT_BINARY", game}, {"UTTT_DATAGEN_BINARY", data}};
}

TEST(SettingsProgram, EveryFrontEndTakesEverySetting) {
  for (const auto& [variable, argv] : commands(kEverySetting)) {
    SCOPED_TRACE(argv[0]);
    const SessionResult r = run(variable, argv);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
  }
  std::remove((::testing::TempDir() + "settings_data.bin").c_str());
}

TEST(SettingsProgram, EveryFrontEndRefusesABadSettingByName) {
  for (const auto& [setting, message] : std::vector<std::pair<std::string, std::string>>{
           {"depth=3", "unknown setting \"depth\""},
           {"prior_at=1.5", "bad value \"1.5\" for prior_at (a whole number from 0 to 1000000)"}}) {
    for (const auto& [variable, argv] : commands({setting})) {
      SCOPED_TRACE(argv[0] + " " + setting);
      const SessionResult r = run(variable, argv);
      EXPECT_EQ(r.exitStatus, 2);
      EXPECT_EQ(r.err.substr(0, r.err.find('\n')), argv[0] + ": " + message);
    }
  }
}

}  // namespace

// Asking for help is not a mistake: the usage goes to standard output with
// status 0, for every program that takes options.
TEST(SettingsProgram, HelpIsAnsweredWithSuccess) {
  for (const auto& [variable, name] : std::vector<std::pair<const char*, std::string>>{
           {"UTTT_BINARY", "uttt"},
           {"UTTT_BOT_BINARY", "uttt_bot"},
           {"UTTT_MATCH_BINARY", "uttt_match"},
           {"UTTT_DATAGEN_BINARY", "uttt_datagen"},
           {"UTTT_TRAIN_BINARY", "uttt_train"},
           {"UTTT_RANDOM_BOT_BINARY", "uttt_random_bot"}}) {
    SCOPED_TRACE(name);
    const SessionResult r = run(variable, {name, "--help"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_NE(r.out.find(name), std::string::npos);
    EXPECT_EQ(r.err, "");
  }
}
