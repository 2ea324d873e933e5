/*
 * Tests how a generation run is divided into shards and joined back together. shards::shardRange
 * cuts a run of games into even, non-overlapping ranges. shards::merge joins DataFile parts into
 * game order; when parts overlap, leave gaps, fall outside the merge's bounds, or disagree in
 * seed, settings fingerprint, run size or version, it throws a FormatError whose text names the
 * file and a header byte. The settings fingerprint is checked to change with settings that shape
 * games and to ignore the seed and thread count. A final test checks that game generation gives
 * the same samples whatever the number of threads.
 */
#include "Shards.h"

#include <gtest/gtest.h>

#include "NetworkFixtures.h"
#include "SettingsFingerprint.h"

namespace {

using shards::NamedFile;
using trainingdata::DataFile;

// Games [first, end) of a run of 9 from seed 5, game g holding g % 3 + 1
// samples whose visits tell the game apart.
DataFile games(std::uint32_t first, std::uint32_t end) {
  const std::vector<Position> game = nnue::testing::randomGame(11);
  DataFile file;
  file.seed = 5;
  // 99 is 0x63; the fingerprint test below changes it to 98, which is 0x62.
  file.fingerprint = 99;
  file.runGames = 9;
  file.firstGame = first;
  file.endGame = end;
  for (std::uint32_t g = first; g < end; ++g) {
    // Each game records its sample count. For example, game 5 holds 5 % 3 + 1 = 3 samples, each
    // with 105 visits.
    file.gameRecords.push_back(g % 3 + 1);
    for (std::uint32_t k = 0; k <= g % 3; ++k) {
      Sample s;
      s.position = game[k];
      // The visit count identifies the game each sample came from, so encoded bytes differ if the
      // merge puts games in the wrong order.
      s.visits = 100 + g;
      file.samples.push_back(s);
    }
  }
  return file;
}

// Returns the FormatError text, or "merged" when no error is thrown. The merge range defaults to
// the whole run, [0, 9).
std::string refusal(const std::vector<NamedFile>& files, std::uint32_t first = 0, std::uint32_t end = 9) {
  try {
    shards::merge(files, first, end);
  } catch (const trainingdata::FormatError& e) {
    return e.what();
  }
  return "merged";
}

TEST(Shards, RangesCutTheRunEvenlyAndCoverItOnce) {
  // Each boundary equals games × index / shards, rounded down. For 10 games in 3 shards: 10×1/3
  // gives 3, 10×2/3 gives 6 and 10×3/3 gives 10.
  EXPECT_EQ(shards::shardRange(10, 0, 3), std::make_pair(0u, 3u));
  EXPECT_EQ(shards::shardRange(10, 1, 3), std::make_pair(3u, 6u));
  EXPECT_EQ(shards::shardRange(10, 2, 3), std::make_pair(6u, 10u));
  // More shards than games: some shards are empty, none overlaps.
  EXPECT_EQ(shards::shardRange(2, 0, 3), std::make_pair(0u, 0u));
  EXPECT_EQ(shards::shardRange(2, 2, 3), std::make_pair(1u, 2u));
  // 100000000 × 63 is 6.3e9, beyond 32 bits; 6.3e9 / 64 gives 98437500.
  EXPECT_EQ(shards::shardRange(100000000, 63, 64), std::make_pair(98437500u, 100000000u));
}

TEST(Shards, MergeJoinsShardsInGameOrderWhateverTheirOrder) {
  // The parts are given in mixed order, including an empty range [4, 4).
  const DataFile merged =
      shards::merge({{"c", games(6, 9)}, {"a", games(0, 2)}, {"empty", games(4, 4)}, {"b", games(2, 6)}}, 0, 9);
  // Comparing encoded bytes checks every field, not just the sample count.
  EXPECT_EQ(trainingdata::encode(merged), trainingdata::encode(games(0, 9)));
  // Worker parts of one shard merge into that shard.
  EXPECT_EQ(trainingdata::encode(shards::merge({{"p1", games(5, 7)}, {"p0", games(3, 5)}}, 3, 7)),
            trainingdata::encode(games(3, 7)));
}

TEST(Shards, MergeRefusesOverlapsGapsAndStrangers) {
  EXPECT_EQ(refusal({{"a", games(0, 5)}, {"b", games(4, 9)}}),
            "b: games [4, 9) overlap a's [0, 5) (header byte 36)");
  // A file repeating another's range counts as an overlap.
  EXPECT_EQ(refusal({{"a", games(0, 5)}, {"a again", games(0, 5)}, {"b", games(5, 9)}}),
            "a again: games [0, 5) overlap a's [0, 5) (header byte 36)");
  EXPECT_EQ(refusal({{"a", games(0, 3)}, {"b", games(4, 9)}}),
            "b: games [3, 4), before this file's [4, 9), are in no shard (header byte 36)");
  // A lone file starting at game 1 leaves [0, 1) uncovered.
  EXPECT_EQ(refusal({{"b", games(1, 9)}}), "b: games [0, 1), before this file's [1, 9), are in no shard (header byte 36)");
  EXPECT_EQ(refusal({{"a", games(0, 3)}, {"b", games(3, 7)}}), "games [7, 9) are in no shard (missing after b)");
  // The merge bounds [2, 4) are narrower than the file's own range, so the file is refused.
  EXPECT_EQ(refusal({{"a", games(0, 4)}}, 2, 4), "a: games [0, 4) fall outside the merge's [2, 4) (header byte 36)");

  DataFile other = games(3, 9);
  other.seed = 6;
  EXPECT_EQ(refusal({{"a", games(0, 3)}, {"b", other}}), "b: seed 6 differs from a's seed 5 (header byte 16)");
  other = games(3, 9);
  other.fingerprint = 98;
  EXPECT_EQ(refusal({{"a", games(0, 3)}, {"b", other}}),
            "b: generation settings (fingerprint 0x0000000000000062) differ from a's (0x0000000000000063) "
            "(header byte 24)");
  other = games(3, 9);
  other.runGames = 10;
  EXPECT_EQ(refusal({{"a", games(0, 3)}, {"b", other}}), "b: a run of 10 games, a's run has 9 (header byte 32)");
  other = games(3, 9);
  other.version = 1;
  EXPECT_EQ(refusal({{"a", games(0, 3)}, {"old", other}}),
            "old: version 1 data has no game range to merge by (header byte 8)");
}

TEST(Shards, TheFingerprintFollowsTheSettingsThatShapeGames) {
  const GeneratorOptions base;
  GeneratorOptions same = base;
  same.movePoolNodes = base.poolNodes;
  // The seed is left out of the fingerprint, and the move pool is set to the same size as the
  // pool, so neither changes the fingerprint.
  same.seed = 12;  // recorded on its own
  EXPECT_EQ(settingsFingerprint(same), settingsFingerprint(base));
  // Doubles are written as hexadecimal floating point, so the pinned text holds their exact
  // values.
  EXPECT_EQ(settingsText(base),
            "pool 40000 opening 2-8 keep-one-in 1 move-pool 40000 random-moves 0x0p+0 children 0 network "
            "0000000000000000 exploration=0x1p-1 tie_value=0x1.3333333333333p-2 unvisited=inf solver=0x1p+0 "
            "first_search_share=0x1.f0a3d70a3d70ap-1 prior=0x0p+0 prior_at=0x1p+2 "
            "prior_wide=0x0p+0");
  GeneratorOptions other = base;
  other.randomMoveShare = 0.1;
  EXPECT_NE(settingsFingerprint(other), settingsFingerprint(base));
  other = base;
  other.search.policy.exploration = 0.7;
  EXPECT_NE(settingsFingerprint(other), settingsFingerprint(base));
  other = base;
  // Thread count is left out of the fingerprint, while a different network changes it.
  other.search.threads = 3;  // a run's threads shape no game
  EXPECT_EQ(settingsFingerprint(other), settingsFingerprint(base));
  other = base;
  other.search.network = nnue::testing::randomNetwork(3);
  EXPECT_NE(settingsFingerprint(other), settingsFingerprint(base));
}

}  // namespace

namespace {

// Game n depends only on the seed and n: any number of worker threads gives
// the same games, each as one call of its own gives it.
TEST(GeneratorThreads, TheGamesAreTheSameWhateverTheThreadCount) {
  GeneratorOptions o;
  o.seed = 5;
  o.poolNodes = 2000;
  // Games 3 through 7 of the run, one inner vector per game, on one thread.
  const std::vector<std::vector<Sample>> one = generateGamesOnThreads(o, 3, 8, 1);
  const std::vector<std::vector<Sample>> two = generateGamesOnThreads(o, 3, 8, 2);
  ASSERT_EQ(one.size(), 5u);
  ASSERT_EQ(two.size(), 5u);
  int reported = 0;
  // The callback runs once for each of the 5 games.
  const std::vector<std::vector<Sample>> three = generateGamesOnThreads(o, 3, 8, 3, [&](int) { ++reported; });
  EXPECT_EQ(reported, 5);
  for (std::size_t g = 0; g < one.size(); ++g) {
    std::vector<Sample> alone;
    // Each game generated alone, as the range [3 + g, 4 + g), must match game g of the threaded
    // runs.
    generateGames(o, 3 + static_cast<int>(g), 4 + static_cast<int>(g), 1, alone);
    for (const std::vector<Sample>* other : {&two[g], &three[g], static_cast<const std::vector<Sample>*>(&alone)}) {
      ASSERT_EQ(other->size(), one[g].size()) << g;
      for (std::size_t i = 0; i < one[g].size(); ++i) {
        // Each sample is compared on its position marks, wins, visits and result.
        EXPECT_EQ((*other)[i].position.marks, one[g][i].position.marks);
        EXPECT_EQ((*other)[i].wins, one[g][i].wins);
        EXPECT_EQ((*other)[i].visits, one[g][i].visits);
        EXPECT_EQ((*other)[i].result, one[g][i].result);
      }
    }
  }
}

}  // namespace
