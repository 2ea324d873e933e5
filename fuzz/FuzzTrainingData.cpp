// Fuzz target: the training data parser reading arbitrary bytes. Each input
// is parsed twice: as it is, and with its last eight bytes made the checksum
// of the rest, so that mutations reach past the checksum into the game table
// and the records. A refusal must be a FormatError whose message names a
// byte offset inside the input (or its end). Data that parses must encode to
// a file that parses to the same records (for version 2, to the very input),
// and cut in two at any game boundary must merge back into the same file.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Shards.h"
#include "TrainingData.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
  std::abort();
}

bool sameRecords(const std::vector<Sample>& a, const std::vector<Sample>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const Position& p = a[i].position;
    const Position& q = b[i].position;
    if (p.marks != q.marks || p.next != q.next || p.lastPlayer != q.lastPlayer || a[i].result != b[i].result ||
        a[i].wins != b[i].wins || a[i].ties != b[i].ties || a[i].visits != b[i].visits)
      return false;
  }
  return true;
}

// File's games [first, end), a split point of its own.
trainingdata::DataFile part(const trainingdata::DataFile& file, std::uint32_t first, std::uint32_t end) {
  trainingdata::DataFile out = file;
  out.firstGame = first;
  out.endGame = end;
  out.gameRecords.assign(file.gameRecords.begin() + (first - file.firstGame),
                         file.gameRecords.begin() + (end - file.firstGame));
  std::size_t from = 0;
  for (std::uint32_t g = file.firstGame; g < first; ++g) from += file.gameRecords[g - file.firstGame];
  std::size_t count = 0;
  for (std::uint32_t n : out.gameRecords) count += n;
  out.samples.assign(file.samples.begin() + static_cast<std::ptrdiff_t>(from),
                     file.samples.begin() + static_cast<std::ptrdiff_t>(from + count));
  return out;
}

void exercise(const std::vector<std::uint8_t>& bytes) {
  trainingdata::DataFile file;
  try {
    file = trainingdata::parse(bytes.data(), bytes.size());
  } catch (const trainingdata::FormatError& e) {
    const std::string what = e.what();
    if (e.offset() > bytes.size()) fail("a refusal's offset lies past the input");
    if (what.find(" at byte " + std::to_string(e.offset()) + ": ") == std::string::npos)
      fail("a refusal's message does not give its offset");
    return;
  }
  if (file.version == 1) {
    const std::vector<std::uint8_t> again = trainingdata::encode(trainingdata::singleGame(file.samples));
    if (!sameRecords(trainingdata::parse(again.data(), again.size()).samples, file.samples))
      fail("version 1 records change when written as version 2");
    return;
  }
  if (trainingdata::encode(file) != bytes) fail("a parsed file does not encode back to its bytes");
  const std::uint32_t cut = file.firstGame + static_cast<std::uint32_t>(bytes.size() % (file.endGame - file.firstGame + 1));
  const trainingdata::DataFile merged =
      shards::merge({{"high", part(file, cut, file.endGame)}, {"low", part(file, file.firstGame, cut)}},
                    file.firstGame, file.endGame);
  if (trainingdata::encode(merged) != bytes) fail("a file cut at a game and merged again differs");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  exercise(bytes);
  if (size >= trainingdata::kHeaderBytes + trainingdata::kTrailerBytes) {
    const std::size_t at = size - trainingdata::kTrailerBytes;
    const std::uint64_t sum = trainingdata::fnv1a64(bytes.data(), at);
    for (int i = 0; i < 8; ++i) bytes[at + i] = static_cast<std::uint8_t>(sum >> (8 * i));
    exercise(bytes);
  }
  return 0;
}
