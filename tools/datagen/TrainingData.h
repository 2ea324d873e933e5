#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "Position.h"

// One training position: the board, the side to move, how the game ended for
// that side and what the search thought of the position.
struct Sample {
  Position position;         // not finished; position.playerToMove() is the side to move
  std::int8_t result = 0;    // the game's end for the side to move: 1 won, 0 tie, -1 lost
  std::uint32_t wins = 0;    // the searched move's playouts: won by the side to move,
  std::uint32_t ties = 0;    //   tied,
  std::uint32_t visits = 0;  //   and all of them (wins + ties <= visits, visits > 0)

  // The search's win, draw and loss shares for the side to move.
  std::array<double, 3> rootValue() const;
};

// The data file, version 2. Every number is little-endian.
//
//   offset  size  field
//   0       8     magic "UTTTDATA"
//   8       4     version (2)
//   12      4     record size (52)
//   16      8     the run's seed
//   24      8     fingerprint of the run's other generation settings
//   32      4     games in the whole run
//   36      4     first game of this file
//   40      4     end of this file's games (exclusive): first <= end <= games
//   44      4     record count
//   48      4*G   game table: the records of each game first..end-1 (G = end - first)
//   ...     52*R  records, game by game in game order
//   last    8     FNV-1a (64-bit) of every byte before it
//
// A record: the 18 mark masks (uint16, player 1's nine quadrants first), the
// forced quadrant (int8, -1 for any), the player who moved last (uint8), the
// result (int8), a zero byte, then wins, ties and visits (uint32).
//
// Version 1 (magic, version, record size, then the records, nothing else)
// is still read, as a file without a run or games.
namespace trainingdata {

inline constexpr std::uint32_t kVersion = 2;
inline constexpr std::size_t kHeaderBytes = 48;
inline constexpr std::size_t kTrailerBytes = 8;
inline constexpr std::size_t kRecordBytes = 52;
inline constexpr std::size_t kVersion1HeaderBytes = 16;

// Why data was refused: what() reads "<fault> at byte <offset>: <detail>"
// (load puts the file's name in front).
class FormatError : public std::runtime_error {
 public:
  FormatError(const std::string& what, std::size_t offset) : std::runtime_error(what), offset_(offset) {}
  // Where in the bytes the fault lies.
  std::size_t offset() const { return offset_; }

 private:
  std::size_t offset_;
};

// A data file's content. A file of version 1 has version 1, zero games and
// an empty game table; all else describes games first..end-1 of a run of
// runGames games made from seed and settings with that fingerprint.
struct DataFile {
  std::uint32_t version = kVersion;
  std::uint64_t seed = 0;
  std::uint64_t fingerprint = 0;
  std::uint32_t runGames = 0;
  std::uint32_t firstGame = 0;
  std::uint32_t endGame = 0;
  std::vector<std::uint32_t> gameRecords;  // end - first entries summing to samples.size()
  std::vector<Sample> samples;
};

// A file that is one game of its own run holding every sample: for data that
// comes from no generation run.
DataFile singleGame(std::vector<Sample> samples);

// The bytes of a version 2 file. Expects a consistent file (version 2, the
// game table as the layout says).
std::vector<std::uint8_t> encode(const DataFile& file);

// The content of a data file's bytes. Throws FormatError for bad magic, an
// unknown version or record size, a game range outside the run, a length
// other than the header promises, a game table that does not add up, a record
// that is not a real unfinished position with consistent counts, or a
// checksum mismatch; never returns partly read data.
DataFile parse(const std::uint8_t* bytes, std::size_t size);
// The same from a file; FormatError (named after the path) also when it
// cannot be read.
DataFile load(const std::string& path);
// Writes the file; std::runtime_error when it cannot.
void save(const std::string& path, const DataFile& file);

// FNV-1a, 64-bit, of size bytes, going on from hash.
std::uint64_t fnv1a64(const std::uint8_t* bytes, std::size_t size,
                      std::uint64_t hash = 0xcbf29ce484222325ULL);

}  // namespace trainingdata
