/*
 * Splits a run's game numbers into shard ranges and joins shard files back into one file. merge
 * takes the first file as the model and refuses any file whose version, seed, fingerprint or run
 * size differs from it. It then sorts the files that hold games by first game and walks them with
 * a frontier of games already joined, so each file must start exactly where the one before it
 * ended. Gaps, overlaps and stray games throw FormatError with the header offset of the field at
 * fault.
 */
#include "Shards.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace shards {

namespace {

using trainingdata::DataFile;
using trainingdata::FormatError;

std::string range(std::uint32_t first, std::uint32_t end) {
  char text[32];
  std::snprintf(text, sizeof text, "[%u, %u)", first, end);
  return text;
}

std::string hex(std::uint64_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%016" PRIx64, v);
  return text;
}

// A refusal about the header field at offset of the named file.
[[noreturn]] void refuse(const std::string& name, std::size_t offset, const std::string& what) {
  throw FormatError(name + ": " + what + " (header byte " + std::to_string(offset) + ")", offset);
}

}  // namespace

std::pair<std::uint32_t, std::uint32_t> shardRange(std::uint32_t games, std::uint32_t index, std::uint32_t count) {
  // Boundary k is games * k / count rounded down, computed in 64 bits so that games * k cannot
  // overflow; 10 games in 3 shards give the cuts 0, 3, 6 and 10, that is [0, 3), [3, 6) and [6,
  // 10).
  const auto cut = [&](std::uint64_t k) { return static_cast<std::uint32_t>(std::uint64_t{games} * k / count); };
  // Shard index ends at the cut where shard index + 1 begins, so the ranges tile the run with no
  // gap or overlap.
  return {cut(index), cut(std::uint64_t{index} + 1)};
}

DataFile merge(const std::vector<NamedFile>& files, std::uint32_t first, std::uint32_t end) {
  if (files.empty()) throw FormatError("no shards to merge", 0);
  const NamedFile& model = files.front();
  for (const NamedFile& f : files) {
    // Version 1 files parse with a zero run, so they are refused here, before their empty range
    // could pass the checks below.
    if (f.file.version != trainingdata::kVersion)
      refuse(f.name, 8, "version " + std::to_string(f.file.version) + " data has no game range to merge by");
    if (f.file.seed != model.file.seed)
      refuse(f.name, 16,
             "seed " + std::to_string(f.file.seed) + " differs from " + model.name + "'s seed " +
                 std::to_string(model.file.seed));
    if (f.file.fingerprint != model.file.fingerprint)
      refuse(f.name, 24,
             "generation settings (fingerprint " + hex(f.file.fingerprint) + ") differ from " + model.name +
                 "'s (" + hex(model.file.fingerprint) + ")");
    if (f.file.runGames != model.file.runGames)
      refuse(f.name, 32,
             "a run of " + std::to_string(f.file.runGames) + " games, " + model.name + "'s run has " +
                 std::to_string(model.file.runGames));
  }
  // Checking against the model is enough, since every file has just been shown to share its run
  // size.
  if (first > end || end > model.file.runGames)
    throw FormatError("games " + range(first, end) + " are not part of the run of " +
                          std::to_string(model.file.runGames) + " games in " + model.name,
                      32);

  std::vector<const NamedFile*> order;
  for (const NamedFile& f : files)
    if (f.file.firstGame < f.file.endGame) order.push_back(&f);
  std::stable_sort(order.begin(), order.end(), [](const NamedFile* a, const NamedFile* b) {
    return a->file.firstGame < b->file.firstGame;
  });

  DataFile out;
  out.seed = model.file.seed;
  out.fingerprint = model.file.fingerprint;
  out.runGames = model.file.runGames;
  out.firstGame = first;
  out.endGame = end;
  // Every game in [first, covered) has been joined; the next file must begin exactly at covered.
  std::uint32_t covered = first;
  const NamedFile* previous = nullptr;
  for (const NamedFile* f : order) {
    const DataFile& d = f->file;
    if (d.firstGame < first || d.endGame > end)
      refuse(f->name, 36, "games " + range(d.firstGame, d.endGame) + " fall outside the merge's " + range(first, end));
    if (previous != nullptr && d.firstGame < covered)
      refuse(f->name, 36,
             "games " + range(d.firstGame, d.endGame) + " overlap " + previous->name + "'s " +
                 range(previous->file.firstGame, previous->file.endGame));
    if (d.firstGame > covered)
      refuse(f->name, 36,
             "games " + range(covered, d.firstGame) + ", before this file's " + range(d.firstGame, d.endGame) +
                 ", are in no shard");
    // The game table and the samples are appended in the same game order, so the table still sums
    // to samples.size().
    out.gameRecords.insert(out.gameRecords.end(), d.gameRecords.begin(), d.gameRecords.end());
    out.samples.insert(out.samples.end(), d.samples.begin(), d.samples.end());
    covered = d.endGame;
    previous = f;
  }
  // A gap at the end: for the range [0, 10) and files [0, 4) and [4, 7), covered stops at 7 and
  // games [7, 10) are reported missing.
  if (covered < end)
    throw FormatError("games " + range(covered, end) + " are in no shard" +
                          (previous != nullptr ? " (missing after " + previous->name + ")" : std::string()),
                      40);
  return out;
}

}  // namespace shards
