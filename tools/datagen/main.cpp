// uttt_datagen: training positions from the engine's self-play, written as
// one data file (see TrainingData.h).
//
//   uttt_datagen --games N --out FILE [--range FIRST-END | --shard I/K] [--workers W]
//                [--seed S] [--pool NODES] [--opening MIN-MAX] [--keep-one-in K]
//                [--move-pool NODES] [--random-moves SHARE] [--children MIN-VISITS]
//                [NAME=VALUE ...]
//   uttt_datagen --merge OUT SHARD...
//
// A run is N games; --range plays only games FIRST..END-1 of it and --shard
// the I-th (from 0) of K even ranges, so that several machines can share a
// run and --merge can join their files, in game order, into the file one
// machine would have written (see docs/datagen.md). Each game depends only
// on the seed and its number.
//
// Each worker is a thread with a search of its own, taking the next game of
// the range not yet begun; the file lists the games in order. So the same
// seed and settings give the same file whatever the worker count. A
// progress line on standard error counts games and positions.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DataGenerator.h"
#include "Flags.h"
#include "SettingsFingerprint.h"
#include "Shards.h"
#include "WeightsFile.h"

namespace {

struct Options {
  GeneratorOptions generator;
  int games = 0;
  // The games to play: [first, end) of the run, all of it when end < 0.
  int first = 0;
  int end = -1;
  int workers = 2;
  std::string out;
};

const char* const kUsage =
               "usage: uttt_datagen --games N --out FILE [--range FIRST-END | --shard I/K] [--workers W]\n"
               "       [--seed S] [--pool NODES] [--opening MIN-MAX]\n"
               "       [--keep-one-in K] [--move-pool NODES] [--random-moves SHARE]\n"
               "       [--children MIN-VISITS] [NAME=VALUE ...] (search settings: uttt_bot --help)\n"
               "       uttt_datagen --merge OUT SHARD...\n";

// Asked for (--help, -h): the usage on standard output, success. Otherwise
// the problem and the usage on standard error, status 2.
[[noreturn]] void usage(const char* problem) {
  if (problem == nullptr) {
    std::fputs(kUsage, stdout);
    std::exit(0);
  }
  std::fprintf(stderr, "uttt_datagen: %s\n%s", problem, kUsage);
  std::exit(2);
}

long long number(const char* text, long long lo, long long hi, const char* what) {
  const std::optional<long long> v = flags::whole(text, lo, hi);
  if (!v) usage(what);
  return *v;
}

Options parse(int argc, char* argv[]) {
  Options o;
  int shard = -1;
  int shards = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--help" || flag == "-h") usage(nullptr);
    if (flag.rfind("--", 0) != 0 && flag.find('=') != std::string::npos) {
      // A search setting of the engine that plays (the table's NAME=VALUE).
      if (const std::optional<std::string> error = applySetting(o.generator.search, flag)) usage(error->c_str());
      continue;
    }
    if (i + 1 >= argc) usage(("missing value after " + flag).c_str());
    const char* value = argv[++i];
    if (flag == "--games") {
      o.games = static_cast<int>(number(value, 1, 100000000, "--games wants a positive count"));
    } else if (flag == "--range") {
      const auto range = flags::wholePair(value, '-', 0, 100000000);
      if (!range || range->second < range->first) usage("--range wants FIRST-END, 0 <= FIRST <= END");
      o.first = static_cast<int>(range->first);
      o.end = static_cast<int>(range->second);
    } else if (flag == "--shard") {
      const auto share = flags::wholePair(value, '/', 0, 100000);
      if (!share || share->second < 1 || share->first >= share->second) usage("--shard wants I/K, 0 <= I < K");
      shard = static_cast<int>(share->first);
      shards = static_cast<int>(share->second);
    } else if (flag == "--workers") {
      o.workers = static_cast<int>(number(value, 1, 64, "--workers wants 1 to 64"));
    } else if (flag == "--seed") {
      o.generator.seed = static_cast<std::uint64_t>(number(value, 0, 1LL << 62, "--seed wants a number"));
    } else if (flag == "--pool") {
      o.generator.poolNodes = static_cast<std::uint64_t>(
          number(value, 1000, 1LL << 26, "--pool wants 1000 to 67108864 nodes"));
    } else if (flag == "--opening") {
      const auto opening = flags::wholePair(value, '-', 0, 30);
      if (!opening || opening->second < opening->first) usage("--opening wants MIN-MAX, 0 <= MIN <= MAX <= 30");
      o.generator.minOpening = static_cast<int>(opening->first);
      o.generator.maxOpening = static_cast<int>(opening->second);
    } else if (flag == "--keep-one-in") {
      o.generator.keepOneIn = static_cast<int>(number(value, 1, 1000, "--keep-one-in wants 1 to 1000"));
    } else if (flag == "--move-pool") {
      o.generator.movePoolNodes = static_cast<std::uint64_t>(
          number(value, 1000, 1LL << 26, "--move-pool wants 1000 to 67108864 nodes"));
    } else if (flag == "--random-moves") {
      const std::optional<double> share = flags::real(value, 0.0, 1.0);
      if (!share) usage("--random-moves wants a share from 0 to 1");
      o.generator.randomMoveShare = *share;
    } else if (flag == "--children") {
      o.generator.childMinVisits =
          static_cast<int>(number(value, 0, 1000000000, "--children wants a visit count from 0"));
    } else if (flag == "--out") {
      o.out = value;
    } else {
      usage(("unknown option " + flag).c_str());
    }
  }
  if (o.games == 0 || o.out.empty()) usage("--games and --out are required");
  if (shards > 0) {
    if (o.end >= 0) usage("--range and --shard exclude each other");
    const auto [lo, hi] = shards::shardRange(static_cast<std::uint32_t>(o.games), static_cast<std::uint32_t>(shard),
                                             static_cast<std::uint32_t>(shards));
    o.first = static_cast<int>(lo);
    o.end = static_cast<int>(hi);
  }
  if (o.end < 0) o.end = o.games;
  if (o.end > o.games) usage("--range must lie within the run's --games");
  return o;
}

// The header fields of a file of the run's games [first, end).
trainingdata::DataFile runFile(const Options& o, int first, int end) {
  trainingdata::DataFile file;
  file.seed = o.generator.seed;
  file.fingerprint = settingsFingerprint(o.generator);
  file.runGames = static_cast<std::uint32_t>(o.games);
  file.firstGame = static_cast<std::uint32_t>(first);
  file.endGame = static_cast<std::uint32_t>(end);
  return file;
}

// uttt_datagen --merge OUT SHARD...: the shards of one whole run into OUT.
int mergeCommand(int argc, char* argv[]) {
  if (argc < 4) usage("--merge wants OUT and at least one SHARD");
  try {
    std::vector<shards::NamedFile> files;
    for (int i = 3; i < argc; ++i) files.push_back({argv[i], trainingdata::load(argv[i])});
    const std::uint32_t games = files.front().file.runGames;
    const trainingdata::DataFile merged = shards::merge(files, 0, games);
    trainingdata::save(argv[2], merged);
    std::fprintf(stderr, "uttt_datagen: %zu positions from %u games in %s\n", merged.samples.size(), games, argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "uttt_datagen: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc > 1 && std::strcmp(argv[1], "--merge") == 0) return mergeCommand(argc, argv);
  const Options o = parse(argc, argv);
  const int workers = std::max(1, std::min(o.workers, o.end - o.first));
  const auto start = std::chrono::steady_clock::now();
  int games = 0;
  long long positions = 0;
  try {
    const std::vector<std::vector<Sample>> played =
        generateGamesOnThreads(o.generator, o.first, o.end, workers, [&](int gamePositions) {
          ++games;
          positions += gamePositions;
          const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
          std::fprintf(stderr, "\rgames %d/%d, positions %lld, %.1f s, %.0f positions/s", games, o.end - o.first,
                       positions, seconds, seconds > 0 ? positions / seconds : 0.0);
        });
    std::fprintf(stderr, "\n");
    trainingdata::DataFile all = runFile(o, o.first, o.end);
    for (const std::vector<Sample>& game : played) {
      all.gameRecords.push_back(static_cast<std::uint32_t>(game.size()));
      all.samples.insert(all.samples.end(), game.begin(), game.end());
    }
    trainingdata::save(o.out, all);
    std::fprintf(stderr, "uttt_datagen: %zu positions from games [%d, %d) of %d in %s\n", all.samples.size(),
                 o.first, o.end, o.games, o.out.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "\nuttt_datagen: %s; no output written\n", e.what());
    return 1;
  }
  return 0;
}
