// uttt_train: trains the value network on data files from uttt_datagen and
// writes the quantised weights file, or reports how well a network judges.
//
//   uttt_train --data FILE... [--data FILE...] --out NET [--init NET] [--epochs N]
//              [--batch N] [--lr RATE] [--result-weight W] [--weight-decay D]
//              [--validation SHARE] [--threads N] [--seed S]
//              [--report HELD-OUT [--playouts N] [--report-seed S]]
//   uttt_train --report HELD-OUT --net NET [--playouts N] [--report-seed S]
//   uttt_train --convergence GAMES [--seed S] [--label-pool NODES] [--iterations N,N,...]
//
// One line per epoch on standard error: the training loss, the held-out
// samples' loss in floating point and quantised, and the epoch's time. The
// network written is the epoch's with the lowest held-out loss.
//
// --report prints the judgement report (see JudgementReport.h) on the
// positions of the file HELD-OUT to standard output: after training, of the
// trained float network and its quantised form; with --net instead, of the
// weights file NET, whose float form is then its weights read back, so that
// only the rounding of the activations shows as quantisation.
//
// --convergence plays GAMES games as uttt_datagen does with the bot's
// settings, searches a quarter of their positions deeply (--label-pool
// nodes, default 600000) and prints how close short searches of each kind
// come to those searches (see SearchConvergence.h).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Flags.h"
#include "JudgementReport.h"
#include "SearchConvergence.h"
#include "Trainer.h"
#include "WeightsFile.h"

namespace {

struct Options {
  std::vector<std::string> data;
  std::string out;
  std::string init;
  std::string report;
  std::string net;
  JudgementOptions judgement;
  TrainOptions train;
  // --convergence: games to play, the deep searches' pool, the short
  // searches' iteration counts.
  int convergenceGames = 0;
  std::uint64_t labelPool = 600000;
  std::vector<std::uint64_t> iterations = {64, 512, 4096};
};

const char* const kUsage =
               "usage: uttt_train --data FILE... --out NET [--init NET] [--epochs N] [--batch N]"
               " [--lr RATE] [--result-weight W] [--weight-decay D] [--validation SHARE] [--threads N]"
               " [--seed S] [--report HELD-OUT [--playouts N] [--report-seed S]]\n"
               "       uttt_train --report HELD-OUT --net NET [--playouts N] [--report-seed S]\n"
               "       uttt_train --convergence GAMES [--seed S] [--label-pool NODES] [--iterations N,N,...]\n";

// Asked for (--help, -h): the usage on standard output, success. Otherwise
// the problem and the usage on standard error, status 2.
[[noreturn]] void usage(const std::string& problem) {
  if (problem.empty()) {
    std::fputs(kUsage, stdout);
    std::exit(0);
  }
  std::fprintf(stderr, "uttt_train: %s\n%s", problem.c_str(), kUsage);
  std::exit(2);
}

double real(const std::string& text, double lo, double hi, const std::string& flag) {
  const std::optional<double> v = flags::real(text, lo, hi);
  if (!v) usage(flag + " wants a number from " + std::to_string(lo) + " to " + std::to_string(hi));
  return *v;
}

Options parse(int argc, char* argv[]) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--help" || flag == "-h") usage("");
    if (i + 1 >= argc) usage("missing value after " + flag);
    const char* value = argv[++i];
    if (flag == "--data") {
      // Every argument up to the next option is a data file.
      o.data.push_back(value);
      while (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) o.data.push_back(argv[++i]);
    } else if (flag == "--report") o.report = value;
    else if (flag == "--net") o.net = value;
    else if (flag == "--playouts") o.judgement.playouts = static_cast<int>(real(value, 0, 1e6, flag));
    else if (flag == "--report-seed") o.judgement.seed = static_cast<std::uint64_t>(real(value, 0, 1e15, flag));
    else if (flag == "--out") o.out = value;
    else if (flag == "--init") o.init = value;
    else if (flag == "--epochs") o.train.epochs = static_cast<int>(real(value, 1, 10000, flag));
    else if (flag == "--batch") o.train.batch = static_cast<int>(real(value, 1, 1 << 20, flag));
    else if (flag == "--lr") o.train.learningRate = real(value, 1e-7, 1.0, flag);
    else if (flag == "--result-weight") o.train.resultWeight = real(value, 0.0, 1.0, flag);
    else if (flag == "--validation") o.train.validationShare = real(value, 0.0, 0.5, flag);
    else if (flag == "--weight-decay") o.train.weightDecay = real(value, 0.0, 1.0, flag);
    else if (flag == "--threads") o.train.threads = static_cast<int>(real(value, 1, 64, flag));
    else if (flag == "--seed") o.train.seed = static_cast<std::uint64_t>(real(value, 0, 1e15, flag));
    else if (flag == "--convergence") o.convergenceGames = static_cast<int>(real(value, 1, 1e6, flag));
    else if (flag == "--label-pool") o.labelPool = static_cast<std::uint64_t>(real(value, 1000, 1 << 26, flag));
    else if (flag == "--iterations") {
      o.iterations.clear();
      std::string list = value;
      for (std::size_t at = 0; at <= list.size();) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        const std::string item = list.substr(at, comma - at);
        const std::uint64_t n = static_cast<std::uint64_t>(real(item, 1, 1e7, flag));
        if (!o.iterations.empty() && n <= o.iterations.back()) usage("--iterations wants rising counts");
        o.iterations.push_back(n);
        at = comma + 1;
      }
    }
    else usage("unknown option " + flag);
  }
  if (o.convergenceGames > 0) {
    if (!o.data.empty() || !o.out.empty() || !o.report.empty()) usage("--convergence goes without --data, --out and --report");
    return o;
  }
  if (!o.net.empty()) {
    if (o.report.empty() || !o.data.empty() || !o.out.empty()) usage("--net goes with --report alone, without --data and --out");
  } else if (o.data.empty() || o.out.empty()) {
    usage("--data and --out are required, or --report with --net");
  }
  return o;
}

// Prints the judgement report of the file at path to standard output.
void report(const std::string& path, const FloatNetwork& model, const nnue::Network& net, const JudgementOptions& options) {
  const trainingdata::DataFile heldOut = trainingdata::load(path);
  const std::string text = judgementReport(heldOut.samples, model, net, options);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char* argv[]) {
  const Options o = parse(argc, argv);
  try {
    if (o.convergenceGames > 0) {
      ConvergenceOptions options;
      options.games = o.convergenceGames;
      options.iterations = o.iterations;
      options.variants = standardVariants();
      // The games and their deep searches as uttt_datagen plays them with
      // the bot's settings: a quarter of the positions kept.
      options.generator.seed = o.train.seed;
      options.generator.search = strongSettings();
      options.generator.poolNodes = o.labelPool;
      options.generator.movePoolNodes = 20000;
      options.generator.keepOneIn = 4;
      const std::string text = searchConvergence(options);
      std::fwrite(text.data(), 1, text.size(), stdout);
      return 0;
    }
    if (!o.net.empty()) {
      const std::unique_ptr<nnue::Network> net = nnue::loadNetworkFile(o.net);
      report(o.report, FloatNetwork::fromNetwork(*net), *net, o.judgement);
      return 0;
    }
    // Loaded before the data, so that a bad file is refused at once.
    std::unique_ptr<FloatNetwork> start;
    if (!o.init.empty()) {
      const std::unique_ptr<nnue::Network> net = nnue::loadNetworkFile(o.init);
      start = std::make_unique<FloatNetwork>(FloatNetwork::fromNetwork(*net));
    }
    TrainOptions options = o.train;
    options.start = start.get();
    std::vector<Sample> samples;
    for (const std::string& path : o.data) {
      const trainingdata::DataFile part = trainingdata::load(path);
      samples.insert(samples.end(), part.samples.begin(), part.samples.end());
    }
    std::fprintf(stderr, "uttt_train: %zu positions, %d epochs\n", samples.size(), o.train.epochs);
    const FloatNetwork model = train(samples, options, [](const EpochReport& r) {
      // Epoch 0 is the network training starts from: it has no training loss.
      if (r.epoch == 0)
        std::fprintf(stderr, "epoch   0  start         held-out %.4f  quantised %.4f  %.1f s\n", r.validationLoss,
                     r.quantisedLoss, r.seconds);
      else
        std::fprintf(stderr, "epoch %3d  train %.4f  held-out %.4f  quantised %.4f  %.1f s\n", r.epoch,
                     r.trainLoss, r.validationLoss, r.quantisedLoss, r.seconds);
    });
    const auto net = std::make_unique<nnue::Network>(model.toNetwork());
    const std::vector<std::uint8_t> bytes = nnue::saveNetwork(*net);
    std::ofstream out(o.out, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + o.out);
    std::fprintf(stderr, "uttt_train: wrote %s (%zu bytes)\n", o.out.c_str(), bytes.size());
    if (!o.report.empty()) report(o.report, model, *net, o.judgement);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "uttt_train: %s\n", e.what());
    return 1;
  }
  return 0;
}
