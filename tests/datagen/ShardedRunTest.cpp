// uttt_datagen run as a program: a run split into shards and merged again
// is the file of the whole run, byte for byte, and merges of shards that do
// not make up one run are refused with their reason.

#include <gtest/gtest.h>

#include <fstream>

#include "ProcessRunner.h"

namespace {

// Runs uttt_datagen in dir with args; the result's err holds its messages.
SessionResult datagen(const TempDir& dir, std::vector<std::string> args) {
  // The program name goes first, as argv[0].
  args.insert(args.begin(), "uttt_datagen");
  ProcessOptions options;
  // Running in the temporary directory makes every relative file name, for output and for merge
  // inputs, land there.
  options.cwd = dir.path();
  // The binary's path is read from the UTTT_DATAGEN_BINARY environment variable.
  return runProcess(binaryFromEnvironment("UTTT_DATAGEN_BINARY"), args, options);
}

// Games of a tiny run of 7 on the smallest pool, into out.
void generate(const TempDir& dir, const std::string& out, std::vector<std::string> extra,
              const std::string& seed = "21") {
  std::vector<std::string> args = {"--games", "7", "--pool", "1000", "--seed", seed, "--out", out};
  args.insert(args.end(), extra.begin(), extra.end());
  const SessionResult r = datagen(dir, args);
  // An ASSERT inside a helper returns only from the helper, so the calling test carries on after a
  // failed run.
  ASSERT_EQ(r.exitStatus, 0) << r.err;
}

// The last line of the program's messages.
std::string lastLine(const std::string& err) {
  const std::vector<std::string> lines = linesOf(err);
  // Output with no lines gives an empty string, which then fails any comparison with an expected
  // message.
  return lines.empty() ? std::string() : lines.back();
}

TEST(ShardedRun, ShardsMergeIntoTheWholeRunsFile) {
  const TempDir dir;
  generate(dir, "whole.bin", {"--workers", "2"});
  // One worker and two workers must write identical bytes.
  generate(dir, "one-worker.bin", {"--workers", "1"});
  const std::string whole = readFile(dir.file("whole.bin"));
  // This guard keeps the equality checks from passing on two empty files.
  ASSERT_GT(whole.size(), 1000u);
  EXPECT_EQ(readFile(dir.file("one-worker.bin")), whole);

  for (int i = 0; i < 3; ++i)
    generate(dir, "shard" + std::to_string(i) + ".bin", {"--shard", std::to_string(i) + "/3", "--workers", "2"});
  // The shards are listed out of order; the merge orders them by game range itself.
  SessionResult r = datagen(dir, {"--merge", "merged.bin", "shard2.bin", "shard0.bin", "shard1.bin"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(readFile(dir.file("merged.bin")), whole);

  // The --range bounds are half-open, so "0-4" and "4-7" meet without overlapping, and "7-7" is an
  // empty shard the merge accepts.
  generate(dir, "low.bin", {"--range", "0-4"});
  generate(dir, "high.bin", {"--range", "4-7"});
  generate(dir, "none.bin", {"--range", "7-7"});
  r = datagen(dir, {"--merge", "ranges.bin", "low.bin", "none.bin", "high.bin"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(readFile(dir.file("ranges.bin")), whole);
}

TEST(ShardedRun, MergeRefusesOverlapsGapsCorruptionAndOtherRuns) {
  const TempDir dir;
  // Ranges: a is [0, 3), b is [2, 7), c is [3, 7) and d is [4, 7). e differs from c only in pool
  // size, and f only in seed.
  generate(dir, "a.bin", {"--range", "0-3"});
  generate(dir, "b.bin", {"--range", "2-7"});
  generate(dir, "c.bin", {"--range", "3-7"});
  generate(dir, "d.bin", {"--range", "4-7"});
  generate(dir, "e.bin", {"--range", "3-7", "--pool", "2000"});
  generate(dir, "f.bin", {"--range", "3-7"}, "22");
  const auto refusal = [&](std::vector<std::string> shards) {
    shards.insert(shards.begin(), {"--merge", "out.bin"});
    const SessionResult r = datagen(dir, shards);
    EXPECT_EQ(r.exitStatus, 1);
    // A refused merge must leave no output behind.
    EXPECT_TRUE(readFile(dir.file("out.bin")).empty()) << "a refused merge wrote its output";
    return lastLine(r.err);
  };
  EXPECT_EQ(refusal({"a.bin", "b.bin"}), "uttt_datagen: b.bin: games [2, 7) overlap a.bin's [0, 3) (header byte 36)");
  EXPECT_EQ(refusal({"a.bin", "d.bin"}),
            "uttt_datagen: d.bin: games [3, 4), before this file's [4, 7), are in no shard (header byte 36)");
  // With a alone, games [3, 7) are covered by no shard, and the message names the last file.
  EXPECT_EQ(refusal({"a.bin"}), "uttt_datagen: games [3, 7) are in no shard (missing after a.bin)");
  EXPECT_EQ(refusal({"a.bin", "f.bin"}), "uttt_datagen: f.bin: seed 22 differs from a.bin's seed 21 (header byte 16)");
  // Only the prefix is checked, because the fingerprint's digits depend on the full settings.
  EXPECT_EQ(refusal({"a.bin", "e.bin"}).rfind("uttt_datagen: e.bin: generation settings (fingerprint 0x", 0), 0u);

  std::string bytes = readFile(dir.file("c.bin"));
  const std::string size = std::to_string(bytes.size());
  // Dropping the final byte of c's 4-game file makes the header promise one byte more than the
  // file holds.
  bytes.pop_back();
  std::ofstream(dir.file("cut.bin"), std::ios::binary) << bytes;
  const std::string line = refusal({"a.bin", "cut.bin"});
  EXPECT_EQ(line.rfind("uttt_datagen: cut.bin: truncated at byte " + std::to_string(bytes.size()) +
                           ": the header promises " + size + " bytes (4 games, ",
                       0),
            0u)
      << line;
  EXPECT_EQ(refusal({"a.bin", "missing.bin"}), "uttt_datagen: missing.bin: cannot open training data");
}

}  // namespace
