#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "TrainingData.h"

// Sharding a generation run by game number: each shard file holds a range
// of the run's games, and merging the shards of a run gives the very file
// that one run over all its games writes.
namespace shards {

// Games [first, end) of shard index of count (0 <= index < count) in a run
// of games: the run cut into count ranges as even as whole games allow.
std::pair<std::uint32_t, std::uint32_t> shardRange(std::uint32_t games, std::uint32_t index, std::uint32_t count);

// A data file with the name its messages call it by.
struct NamedFile {
  std::string name;
  trainingdata::DataFile file;
};

// The files' games joined in game order into one file of games [first, end)
// of their run. Throws trainingdata::FormatError naming the file at fault
// when a file has no game range (version 1), when files differ in seed,
// settings or run, when two files' ranges overlap, when games of [first,
// end) are in no file or a file has games outside it. Files of no games are
// allowed; the order of files does not matter.
trainingdata::DataFile merge(const std::vector<NamedFile>& files, std::uint32_t first, std::uint32_t end);

}  // namespace shards
