/*
 * Turns DataFile values into the byte layout of TrainingData.h and back. encode writes the header,
 * the game table, each record through appendRecord, and finally an FNV-1a of all the bytes before
 * it. parse checks the magic, the version and the record size, then either hands off to
 * parseVersion1 or checks the version 2 header against the file length, sums the game table and
 * reads the records. Every record goes through readRecords, which rebuilds its Position with
 * rebuild and refuses anything but an unfinished position with possible counts. Each refusal is a
 * FormatError that carries the byte offset of the fault.
 */
#include "TrainingData.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

#include "LineTables.h"

std::array<double, 3> Sample::rootValue() const {
  const double v = visits;
  // Losses are the visits that are neither wins nor ties: 6 wins, 2 ties and 10 visits give the
  // shares 0.6, 0.2 and 0.2. Parsed samples always have visits > 0, so this division is defined
  // for them.
  return {wins / v, ties / v, (visits - wins - ties) / v};
}

namespace trainingdata {

namespace {

constexpr char kMagic[8] = {'U', 'T', 'T', 'T', 'D', 'A', 'T', 'A'};

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  // Least significant byte first: 0x01020304 is written as 04 03 02 01.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put64(std::vector<std::uint8_t>& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
std::uint32_t get32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}
// The low four bytes come first, matching put64.
std::uint64_t get64(const std::uint8_t* p) { return get32(p) | std::uint64_t{get32(p + 4)} << 32; }

std::string hex(std::uint64_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%016" PRIx64, v);
  return text;
}

[[noreturn]] void refuse(const std::string& fault, std::size_t offset, const std::string& detail) {
  // The text has the "<fault> at byte <offset>: <detail>" form that FormatError documents.
  throw FormatError(fault + " at byte " + std::to_string(offset) + ": " + detail, offset);
}

// What is wrong with a record's position, with the offset of the field at
// fault within the record, or nullptr when the marks, forced quadrant and
// last mover make an unfinished position some game reaches (pos then holds
// it, with the won and closed quadrants worked out).
const char* rebuild(const std::uint8_t* p, Position& pos, std::size_t& field) {
  // Reset, so that the won and closed bitsets start empty before bits are ORed into them.
  pos = Position();
  int count[2] = {0, 0};
  field = 0;
  // Eighteen 16-bit little-endian masks: k / 9 is the player and k % 9 the quadrant, so bytes 0 to
  // 17 belong to player 1.
  for (int k = 0; k < 18; ++k) {
    const auto mask = static_cast<std::uint16_t>(p[2 * k] | p[2 * k + 1] << 8);
    // A mask above lines::kFull has a bit for no cell of the quadrant.
    if (mask > lines::kFull) {
      field = 2 * static_cast<std::size_t>(k);
      return "a mark outside its quadrant";
    }
    pos.marks[k / 9][k % 9] = mask;
    // The per-player totals taken from lines::kMembers feed the alternation check on mark counts
    // below.
    count[k / 9] += lines::kMembers[mask][0];
  }
  for (int q = 0; q < 9; ++q) {
    if (pos.marks[0][q] & pos.marks[1][q]) return "a cell marked by both players";
    const bool line0 = lines::kHasLine[pos.marks[0][q]];
    const bool line1 = lines::kHasLine[pos.marks[1][q]];
    if (line0 && line1) return "a quadrant won by both players";
    if (line0) pos.won[0] = static_cast<std::uint16_t>(pos.won[0] | 1u << q);
    if (line1) pos.won[1] = static_cast<std::uint16_t>(pos.won[1] | 1u << q);
    // A quadrant that is full with no line for either player is closed; a won quadrant is never
    // also marked closed.
    if (!line0 && !line1 && pos.occupied(q) == lines::kFull)
      pos.closed = static_cast<std::uint16_t>(pos.closed | 1u << q);
  }
  // The won quadrants form a mask over the big board, so the same line table tells whether either
  // player has won the whole game.
  if (lines::kHasLine[pos.won[0]] || lines::kHasLine[pos.won[1]] || pos.openQuadrants() == 0)
    return "a finished game";
  const int lastPlayer = p[37];
  // field is set before each check, so that a failure points at the byte holding the bad value.
  field = 37;
  if (lastPlayer != 1 && lastPlayer != 2) return "no player 1 or 2 as the last mover";
  // Player 1 moves first: after player 1's move the counts are equal plus one.
  field = 0;
  if (count[0] - count[1] != (lastPlayer == 1 ? 1 : 0)) return "mark counts that do not alternate";
  // Read as signed so that -1, meaning any quadrant, survives; bytes 128 to 255 become negative
  // and are refused.
  const int next = static_cast<std::int8_t>(p[36]);
  field = 36;
  // Only -1 or the number of a quadrant whose bit is set in openQuadrants() passes.
  if (next < -1 || next > 8 || (next >= 0 && !(pos.openQuadrants() >> next & 1u)))
    return "a forced quadrant that is not open";
  pos.next = static_cast<std::int8_t>(next);
  pos.lastPlayer = static_cast<std::uint8_t>(lastPlayer);
  return nullptr;
}

// The records from bytes + start on, count of them, each checked.
std::vector<Sample> readRecords(const std::uint8_t* bytes, std::size_t start, std::size_t count,
                                bool zeroPadding) {
  std::vector<Sample> samples(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = start + i * kRecordBytes;
    const std::uint8_t* p = bytes + at;
    Sample& s = samples[i];
    const std::string which = "record " + std::to_string(i) + " has ";
    std::size_t field = 0;
    // rebuild's field is relative to the record, so at + field is the byte's offset in the whole
    // buffer.
    if (const char* problem = rebuild(p, s.position, field)) refuse("bad record", at + field, which + problem);
    s.result = static_cast<std::int8_t>(p[38]);
    if (s.result < -1 || s.result > 1) refuse("bad record", at + 38, which + "a result other than -1, 0 or 1");
    // Version 1 files pass false and may hold any padding byte; version 2 requires the zero that
    // appendRecord writes.
    if (zeroPadding && p[39] != 0) refuse("bad record", at + 39, which + "a padding byte that is not zero");
    s.wins = get32(p + 40);
    s.ties = get32(p + 44);
    s.visits = get32(p + 48);
    // ties is compared with visits - wins, not wins + ties with visits, so nothing overflows;
    // visits - wins is only computed after wins <= visits has held.
    if (s.visits == 0 || s.wins > s.visits || s.ties > s.visits - s.wins)
      refuse("bad record", at + 40, which + "impossible counts (wins + ties must not exceed visits > 0)");
  }
  return samples;
}

void appendRecord(const Sample& s, std::vector<std::uint8_t>& out) {
  // 36 bytes of masks, four single bytes and three 4-byte counts make the 52-byte record that
  // readRecords reads back.
  for (int p = 0; p < 2; ++p)
    for (int q = 0; q < 9; ++q) {
      out.push_back(static_cast<std::uint8_t>(s.position.marks[p][q]));
      out.push_back(static_cast<std::uint8_t>(s.position.marks[p][q] >> 8));
    }
  out.push_back(static_cast<std::uint8_t>(s.position.next));
  out.push_back(s.position.lastPlayer);
  out.push_back(static_cast<std::uint8_t>(s.result));
  out.push_back(0);
  put32(out, s.wins);
  put32(out, s.ties);
  put32(out, s.visits);
}

DataFile parseVersion1(const std::uint8_t* bytes, std::size_t size) {
  if (size < kVersion1HeaderBytes) refuse("truncated", size, "a version 1 header is 16 bytes");
  // The bytes left after the whole records: a file of 16 + 2 * 52 + 10 bytes leaves a tail of 10,
  // and the message places the partial record at byte 120.
  const std::size_t tail = (size - kVersion1HeaderBytes) % kRecordBytes;
  if (tail != 0)
    refuse("truncated", size, "the last record, from byte " + std::to_string(size - tail) + ", has " +
                                  std::to_string(tail) + " of its 52 bytes");
  DataFile file;
  // The seed, fingerprint, run and game range stay zero, and the game table stays empty.
  file.version = 1;
  file.samples = readRecords(bytes, kVersion1HeaderBytes, (size - kVersion1HeaderBytes) / kRecordBytes, false);
  return file;
}

}  // namespace

std::uint64_t fnv1a64(const std::uint8_t* bytes, std::size_t size, std::uint64_t hash) {
  // Each byte is XORed in, then the hash is multiplied by the 64-bit FNV prime; passing an earlier
  // result as hash continues the hash over more bytes.
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ULL;
  return hash;
}

DataFile singleGame(std::vector<Sample> samples) {
  // The seed and fingerprint stay 0; the run is game [0, 1), whose one table entry counts every
  // sample.
  DataFile file;
  file.runGames = 1;
  file.endGame = 1;
  file.gameRecords = {static_cast<std::uint32_t>(samples.size())};
  file.samples = std::move(samples);
  return file;
}

std::vector<std::uint8_t> encode(const DataFile& file) {
  std::vector<std::uint8_t> out(kMagic, kMagic + sizeof kMagic);
  // Reserving the whole size, from header to trailer, avoids regrowth while the bytes are
  // appended.
  out.reserve(kHeaderBytes + 4 * file.gameRecords.size() + kRecordBytes * file.samples.size() + kTrailerBytes);
  put32(out, kVersion);
  put32(out, kRecordBytes);
  put64(out, file.seed);
  put64(out, file.fingerprint);
  put32(out, file.runGames);
  put32(out, file.firstGame);
  put32(out, file.endGame);
  // The header's record count; parse requires it to equal the sum of the game table.
  put32(out, static_cast<std::uint32_t>(file.samples.size()));
  for (std::uint32_t n : file.gameRecords) put32(out, n);
  for (const Sample& s : file.samples) appendRecord(s, out);
  // The checksum covers every byte written so far, the same span that parse hashes again.
  put64(out, fnv1a64(out.data(), out.size()));
  return out;
}

DataFile parse(const std::uint8_t* bytes, std::size_t size) {
  // Checked byte by byte, so a file that is a prefix of the magic is called truncated rather than
  // bad magic.
  for (std::size_t i = 0; i < sizeof kMagic; ++i) {
    if (i == size) refuse("truncated", size, "the file ends inside the magic UTTTDATA");
    if (bytes[i] != static_cast<std::uint8_t>(kMagic[i]))
      refuse("bad magic", i, "not a training data file: it does not start with UTTTDATA");
  }
  if (size < 16) refuse("truncated", size, "the file ends inside the version and record size");
  const std::uint32_t version = get32(bytes + 8);
  if (version != 1 && version != kVersion)
    refuse("unknown version", 8, "version " + std::to_string(version) + ", this build reads versions 1 and 2");
  if (get32(bytes + 12) != kRecordBytes)
    refuse("wrong record size", 12, std::to_string(get32(bytes + 12)) + " bytes, records are 52");
  // Version 1 has no header beyond these 16 bytes.
  if (version == 1) return parseVersion1(bytes, size);

  if (size < kHeaderBytes) refuse("truncated", size, "a version 2 header is 48 bytes");
  DataFile file;
  file.seed = get64(bytes + 16);
  file.fingerprint = get64(bytes + 24);
  file.runGames = get32(bytes + 32);
  file.firstGame = get32(bytes + 36);
  file.endGame = get32(bytes + 40);
  const std::uint32_t records = get32(bytes + 44);
  if (file.firstGame > file.endGame || file.endGame > file.runGames)
    refuse("bad game range", 36,
           "games [" + std::to_string(file.firstGame) + ", " + std::to_string(file.endGame) + ") of a run of " +
               std::to_string(file.runGames));
  // At most 2^32 games and records: no overflow in 64 bits.
  const std::uint64_t games = file.endGame - file.firstGame;
  const std::uint64_t tableEnd = kHeaderBytes + 4 * games;
  // The total length the header promises: 2 games and 5 records give 48 + 8 + 260 + 8 = 324 bytes.
  const std::uint64_t expected = tableEnd + std::uint64_t{kRecordBytes} * records + kTrailerBytes;
  if (size < expected)
    refuse("truncated", size,
           "the header promises " + std::to_string(expected) + " bytes (" + std::to_string(games) + " games, " +
               std::to_string(records) + " records)");
  if (size > expected)
    refuse("trailing bytes", static_cast<std::size_t>(expected),
           "the header promises " + std::to_string(expected) + " bytes, the file has " + std::to_string(size));
  file.gameRecords.resize(games);
  std::uint64_t sum = 0;
  // Summed in 64 bits: fewer than 2^32 entries, each below 2^32, cannot wrap around to match the
  // 32-bit record count.
  for (std::size_t g = 0; g < games; ++g) sum += file.gameRecords[g] = get32(bytes + kHeaderBytes + 4 * g);
  if (sum != records)
    refuse("bad game table", kHeaderBytes,
           "its games hold " + std::to_string(sum) + " records, the header at byte 44 says " +
               std::to_string(records));
  // Records are checked before the checksum, so a damaged record is reported as a bad record at
  // its own offset.
  file.samples = readRecords(bytes, static_cast<std::size_t>(tableEnd), records, true);
  // Here size equals expected, which is at least kTrailerBytes, so this cannot underflow.
  const std::size_t trailer = size - kTrailerBytes;
  const std::uint64_t stored = get64(bytes + trailer);
  const std::uint64_t computed = fnv1a64(bytes, trailer);
  if (stored != computed)
    refuse("checksum mismatch", trailer, "stored " + hex(stored) + ", the bytes before it give " + hex(computed));
  return file;
}

DataFile load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FormatError(path + ": cannot open training data", 0);
  // The whole file is read into memory and parsed as one buffer.
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw FormatError(path + ": cannot read training data", 0);
  try {
    return parse(bytes.data(), bytes.size());
  } catch (const FormatError& e) {
    // Rethrown with the path in front and the same offset, so callers can still find the byte at
    // fault.
    throw FormatError(path + ": " + e.what(), e.offset());
  }
}

void save(const std::string& path, const DataFile& file) {
  const std::vector<std::uint8_t> bytes = encode(file);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the stream, so a failed write or flush shows in its state before the check.
  out.close();
  if (!out) throw std::runtime_error("cannot write training data " + path);
}

}  // namespace trainingdata
