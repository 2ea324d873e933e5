/*
 * Round-trip tests for the training data format: encode turns a DataFile into bytes and parse
 * reads them back or throws FormatError with a byte offset and a reason. The helpers build a
 * two-game file, then patch single fields in place, so each refusal message can be checked
 * exactly. The layout these tests rely on is a 48-byte header, one 4-byte record count per game,
 * 52-byte records, and an 8-byte checksum trailer.
 */
#include "TrainingData.h"

#include <gtest/gtest.h>

#include <cstring>

#include "NetworkFixtures.h"

namespace {

using trainingdata::DataFile;

std::vector<Sample> samplesOfAGame() {
  std::vector<Sample> samples;
  for (const Position& pos : nnue::testing::randomGame(3)) {
    // Positions that already have a winner are left out, so every sample is still in play; the
    // round-trip test checks that each parsed winner is 0.
    if (pos.winner != 0) continue;
    Sample s;
    s.position = pos;
    // Cycles the result through -1, 0 and 1 as the sample count grows, so the file holds all three
    // outcomes.
    s.result = static_cast<std::int8_t>(samples.size() % 3) - 1;
    s.wins = 5;
    s.ties = 2;
    s.visits = 10;
    samples.push_back(s);
  }
  return samples;
}

// Games 3 and 4 of a run of 6: the game's samples split 10 and the rest.
DataFile twoGames() {
  DataFile file;
  file.seed = 77;
  file.fingerprint = 0x0123456789abcdefULL;
  file.runGames = 6;
  file.firstGame = 3;
  file.endGame = 5;
  file.samples = samplesOfAGame();
  // Needs at least 10 non-won positions; the second game's count is whatever remains, so the table
  // always adds up to the record count.
  file.gameRecords = {10, static_cast<std::uint32_t>(file.samples.size() - 10)};
  return file;
}

// Returns the parse error text, or "parsed" when nothing was thrown, so success and failure can be
// compared as strings.
std::string refusal(const std::vector<std::uint8_t>& bytes) {
  try {
    trainingdata::parse(bytes.data(), bytes.size());
  } catch (const trainingdata::FormatError& e) {
    return e.what();
  }
  return "parsed";
}

// The trailer made to match the bytes again, so that a change reaches the
// checks behind the checksum.
std::vector<std::uint8_t> resealed(std::vector<std::uint8_t> bytes) {
  // Recomputes FNV-1a over everything before the trailer and stores it low byte first.
  const std::size_t at = bytes.size() - 8;
  const std::uint64_t sum = trainingdata::fnv1a64(bytes.data(), at);
  for (int i = 0; i < 8; ++i) bytes[at + i] = static_cast<std::uint8_t>(sum >> (8 * i));
  return bytes;
}

// Writes v low byte first, the byte order the header fields use.
void put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST(TrainingData, FilesReadBackAsWrittenAndEncodeAgainToTheSameBytes) {
  const DataFile file = twoGames();
  const std::vector<std::uint8_t> bytes = trainingdata::encode(file);
  // For example, 30 records give 48 + 8 + 1560 + 8 = 1624 bytes.
  ASSERT_EQ(bytes.size(), 48 + 4 * 2 + 52 * file.samples.size() + 8);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "UTTTDATA");
  const DataFile read = trainingdata::parse(bytes.data(), bytes.size());
  EXPECT_EQ(read.version, 2u);
  EXPECT_EQ(read.seed, 77u);
  EXPECT_EQ(read.fingerprint, file.fingerprint);
  EXPECT_EQ(read.runGames, 6u);
  EXPECT_EQ(read.firstGame, 3u);
  EXPECT_EQ(read.endGame, 5u);
  EXPECT_EQ(read.gameRecords, file.gameRecords);
  ASSERT_EQ(read.samples.size(), file.samples.size());
  for (std::size_t i = 0; i < read.samples.size(); ++i) {
    const Position& a = read.samples[i].position;
    const Position& b = file.samples[i].position;
    EXPECT_TRUE(a.marks == b.marks && a.won == b.won && a.closed == b.closed && a.next == b.next &&
                a.lastPlayer == b.lastPlayer && a.winner == 0)
        << "record " << i;
    EXPECT_EQ(read.samples[i].result, file.samples[i].result);
  }
  // With 5 wins and 2 ties in 10 visits, 0.3 matches the 3 visits that are neither.
  EXPECT_DOUBLE_EQ(read.samples[0].rootValue()[2], 0.3);
  // Encoding the parsed file must reproduce the bytes exactly, so parse keeps every field that
  // encode writes.
  EXPECT_EQ(trainingdata::encode(read), bytes);
}

TEST(TrainingData, RefusesBrokenHeadersAndLengthsWithTheirOffsets) {
  const std::vector<std::uint8_t> good = trainingdata::encode(twoGames());
  const std::size_t records = twoGames().samples.size();
  const std::string promise = std::to_string(good.size());
  std::vector<std::uint8_t> bytes = good;
  bytes.pop_back();
  EXPECT_EQ(refusal(bytes), "truncated at byte " + std::to_string(good.size() - 1) + ": the header promises " +
                                promise + " bytes (2 games, " + std::to_string(records) + " records)");
  bytes = good;
  bytes.push_back(0);
  EXPECT_EQ(refusal(bytes), "trailing bytes at byte " + promise + ": the header promises " + promise +
                                " bytes, the file has " + std::to_string(good.size() + 1));
  EXPECT_EQ(refusal({good.begin(), good.begin() + 30}), "truncated at byte 30: a version 2 header is 48 bytes");
  EXPECT_EQ(refusal({good.begin(), good.begin() + 5}), "truncated at byte 5: the file ends inside the magic UTTTDATA");
  bytes = good;
  bytes[4] = 'X';
  EXPECT_EQ(refusal(bytes), "bad magic at byte 4: not a training data file: it does not start with UTTTDATA");
  bytes = good;
  put32(bytes, 8, 3);
  EXPECT_EQ(refusal(bytes), "unknown version at byte 8: version 3, this build reads versions 1 and 2");
  bytes = good;
  put32(bytes, 12, 51);
  EXPECT_EQ(refusal(bytes), "wrong record size at byte 12: 51 bytes, records are 52");
  bytes = good;
  // Offset 40 holds the end game; the error names 36, where the game range begins.
  put32(bytes, 40, 7);
  EXPECT_EQ(refusal(bytes), "bad game range at byte 36: games [3, 7) of a run of 6");
  bytes = good;
  // Lowering the first table entry from 10 to 9 leaves the table one short of the header's count
  // at 44.
  put32(bytes, 48, 9);
  EXPECT_EQ(refusal(bytes), "bad game table at byte 48: its games hold " + std::to_string(records - 1) +
                                " records, the header at byte 44 says " + std::to_string(records));
  // A huge record count is a short file, not a huge allocation.
  bytes = good;
  put32(bytes, 44, 0xffffffffu);
  // 48 + 2·4 + 52·4294967295 + 8 = 223338299404, so parse must check the promised length before it
  // allocates.
  EXPECT_EQ(refusal(bytes),
            "truncated at byte " + promise + ": the header promises 223338299404 bytes (2 games, 4294967295 records)");
}

TEST(TrainingData, RefusesImpossibleRecordsAndChecksumMismatches) {
  const DataFile file = twoGames();
  const std::size_t record10 = 48 + 8 + 52 * 10;
  DataFile broken = file;
  Position& pos = broken.samples[10].position;
  // Finds the first quadrant where player 1 has a mark, then copies those marks onto player 2.
  int q = 0;
  while (pos.marks[0][q] == 0) ++q;
  pos.marks[1][q] = static_cast<std::uint16_t>(pos.marks[1][q] | pos.marks[0][q]);
  EXPECT_EQ(refusal(trainingdata::encode(broken)),
            "bad record at byte " + std::to_string(record10) + ": record 10 has a cell marked by both players");
  broken = file;
  broken.samples[2].ties = 6;
  EXPECT_EQ(refusal(trainingdata::encode(broken)),
            "bad record at byte " + std::to_string(48 + 8 + 52 * 2 + 40) +
                ": record 2 has impossible counts (wins + ties must not exceed visits > 0)");
  broken = file;
  // Byte 93 is 48 + 8 + 37, so this field sits 37 bytes into record 0.
  broken.samples[0].position.lastPlayer = 3;
  EXPECT_EQ(refusal(trainingdata::encode(broken)),
            "bad record at byte 93: record 0 has no player 1 or 2 as the last mover");

  std::vector<std::uint8_t> bytes = trainingdata::encode(file);
  // The record checks pass, so only the checksum can catch this change; resealing must then make
  // the file parse.
  bytes[48 + 8 + 52 * 10 + 40] ^= 1;  // wins 5 becomes 4: still a possible record
  const std::size_t trailer = bytes.size() - 8;
  const std::string message = refusal(bytes);
  EXPECT_EQ(message.rfind("checksum mismatch at byte " + std::to_string(trailer) + ": stored 0x", 0), 0u) << message;
  EXPECT_EQ(refusal(resealed(bytes)), "parsed");
  bytes = trainingdata::encode(file);
  // The checksum also covers the header, not only the records.
  bytes[16] ^= 0x40;  // the seed
  EXPECT_EQ(refusal(bytes).rfind("checksum mismatch", 0), 0u);
}

TEST(TrainingData, ReadsVersionOneFilesAsDataOfNoRun) {
  const std::vector<Sample> samples = samplesOfAGame();
  const std::vector<std::uint8_t> v2 = trainingdata::encode(trainingdata::singleGame(samples));
  // A version 1 file keeps only the first 16 header bytes and has no game table and no trailer.
  std::vector<std::uint8_t> v1(v2.begin(), v2.begin() + 16);
  put32(v1, 8, 1);
  // v2.begin() + 52 skips the 48-byte header and the single 4-byte table entry.
  v1.insert(v1.end(), v2.begin() + 52, v2.end() - 8);  // the records after a one-game table
  const DataFile read = trainingdata::parse(v1.data(), v1.size());
  EXPECT_EQ(read.version, 1u);
  EXPECT_EQ(read.runGames, 0u);
  EXPECT_TRUE(read.gameRecords.empty());
  ASSERT_EQ(read.samples.size(), samples.size());
  EXPECT_EQ(read.samples.back().position.marks, samples.back().position.marks);
  // Dropping 3 bytes leaves 49 of the last record's 52.
  v1.resize(v1.size() - 3);
  EXPECT_EQ(refusal(v1), "truncated at byte " + std::to_string(v1.size()) + ": the last record, from byte " +
                             std::to_string(v1.size() - 49) + ", has 49 of its 52 bytes");
}

TEST(TrainingData, LoadNamesTheFile) {
  try {
    // The error for an unopenable file starts with its path.
    trainingdata::load("/nonexistent/data.bin");
    FAIL() << "loaded";
  } catch (const trainingdata::FormatError& e) {
    EXPECT_STREQ(e.what(), "/nonexistent/data.bin: cannot open training data");
  }
}

}  // namespace
