#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "SearchSettings.h"

namespace {

// Every setting of the table takes a value in its range and refuses one
// outside it with a message naming the setting and the range, changing
// nothing; unknown names are named.
TEST(SearchSettings, TheTableSetsEachSettingAndRefusesOthersByName) {
  SearchSettings s;
  EXPECT_EQ(applySetting(s, "exploration=0.6"), std::nullopt);
  EXPECT_EQ(s.policy.exploration, 0.6);
  EXPECT_EQ(applySetting(s, "unvisited", "inf"), std::nullopt);
  EXPECT_TRUE(std::isinf(s.policy.unvisited));
  EXPECT_EQ(applySetting(s, "solver", "0"), std::nullopt);
  EXPECT_EQ(s.policy.solver, 0.0);
  EXPECT_EQ(applySetting(s, "threads", "4"), std::nullopt);
  EXPECT_EQ(s.threads, 4);
  EXPECT_EQ(applySetting(s, "prior_at", "16"), std::nullopt);
  EXPECT_EQ(s.priorAt, 16);

  const SearchSettings before = s;
  EXPECT_EQ(applySetting(s, "exploration", "0"), "bad value \"0\" for exploration (above 0 to 100)");
  EXPECT_EQ(applySetting(s, "exploration", "nan"), "bad value \"nan\" for exploration (above 0 to 100)");
  EXPECT_EQ(applySetting(s, "tie_value", "1.5"), "bad value \"1.5\" for tie_value (a share from 0 to 1)");
  EXPECT_EQ(applySetting(s, "prior", "-1"), "bad value \"-1\" for prior (a whole number from 0 to 1000000)");
  EXPECT_EQ(applySetting(s, "threads", "65"), "bad value \"65\" for threads (a whole number from 1 to 64)");
  EXPECT_EQ(applySetting(s, "solver", "2"), "bad value \"2\" for solver (0 to 1)");
  EXPECT_EQ(applySetting(s, "net", "/nonexistent.nnue"), "cannot open weights file /nonexistent.nnue");
  EXPECT_EQ(applySetting(s, "depth", "3"), "unknown setting \"depth\"");
  // Settings of experiments that were removed are unknown like any other.
  EXPECT_EQ(applySetting(s, "eval", "network"), "unknown setting \"eval\"");
  EXPECT_EQ(applySetting(s, "mix=0.5"), "unknown setting \"mix\"");
  EXPECT_EQ(applySetting(s, "value_children=1"), "unknown setting \"value_children\"");
  EXPECT_EQ(applySetting(s, "root_split=0"), "unknown setting \"root_split\"");
  EXPECT_EQ(applySetting(s, "prior_temp=2"), "unknown setting \"prior_temp\"");
  EXPECT_EQ(applySetting(s, "exploration"), "expected NAME=VALUE for a setting, got \"exploration\"");
  EXPECT_EQ(describeSettings(s), describeSettings(before));
  EXPECT_EQ(s.threads, before.threads);

  // Every name is in the help, with its default.
  const std::string help = settingsHelp();
  for (const std::string& name : settingNames()) EXPECT_NE(help.find("  " + name + "="), std::string::npos) << name;
  EXPECT_NE(settingsHelp(strongSettings()).find("(default 64)"), std::string::npos);
}

TEST(SearchSettings, TheStrongPresetIsThePlainSearchWithThePriors) {
  const SearchSettings strong = strongSettings();
  EXPECT_EQ(strong.priorVisits, 64);
  EXPECT_EQ(strong.priorAt, 4);
  EXPECT_EQ(strong.priorWide, 9);
  SearchSettings plain;
  EXPECT_EQ(applySetting(plain, "prior=64"), std::nullopt);
  EXPECT_EQ(applySetting(plain, "prior_wide=9"), std::nullopt);
  EXPECT_EQ(describeSettings(plain), describeSettings(strong));
}

}  // namespace

// The table is the one source: every setting's help line shows the default
// SearchSettings() holds, and each range text follows from the setting's
// kind and bounds, the same in the help and in a refusal.
TEST(SearchSettings, HelpAndRefusalsComeFromTheRows) {
  const std::string help = settingsHelp();
  for (const auto& [name, line] : std::vector<std::pair<std::string, std::string>>{
           {"exploration", "  exploration=above 0 to 100\n"},
           {"tie_value", "  tie_value=a share from 0 to 1\n"},
           {"unvisited", "  unvisited=above 0, inf allowed\n"},
           {"prior", "  prior=a whole number from 0 to 1000000\n"},
           {"threads", "  threads=a whole number from 1 to 64\n"},
           {"net", "  net=a weights file\n"}}) {
    EXPECT_NE(help.find(line), std::string::npos) << name;
  }
  EXPECT_NE(help.find("(default 0.5)"), std::string::npos);
  EXPECT_NE(help.find("(default inf)"), std::string::npos);
  EXPECT_NE(help.find("(default built-in)"), std::string::npos);
  SearchSettings s;
  EXPECT_EQ(applySetting(s, "prior", "1e9"), "bad value \"1e9\" for prior (a whole number from 0 to 1000000)");
  EXPECT_EQ(applySetting(s, "unvisited", "0"), "bad value \"0\" for unvisited (above 0, inf allowed)");
  EXPECT_EQ(s.priorVisits, SearchSettings().priorVisits);

  // What shapes play is fingerprinted; cores and the weights' file are not.
  const std::string described = describeSettings(s);
  EXPECT_EQ(described.find("threads="), std::string::npos);
  EXPECT_EQ(described.find("net="), std::string::npos);
  EXPECT_EQ(described.rfind("exploration=0x1p-1 ", 0), 0u) << described;
  s.threads = 8;
  EXPECT_EQ(describeSettings(s), described);
}
