/*
 * Judges held-out samples several ways and writes a plain-text report. The several ways are the
 * quantised network, the float network, one result drawn from the quantised verdict, and
 * optionally the mean of random playouts. judgementReport fills one Judged record per sample, at
 * the same index as heldOut, comparing each with the search's root value (the label) and the
 * game's result. The helpers then print calibration tables in tenths of expected score, an error
 * table per verdict and group, sibling-ordering agreement, and the float-to-quantised gap. Each
 * position's random draws come from a generator reseeded from options.seed and its index, so the
 * report does not depend on processing order.
 */
#include "JudgementReport.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <memory>

#include "Accumulator.h"
#include "Evaluate.h"
#include "Playout.h"
#include "Random.h"

namespace {

using Shares = std::array<double, 3>;  // win, draw, loss for the side to move

// For example, {0.5, 0.2, 0.3} scores 0.5 + 0.1 = 0.6.
double score(const Shares& s) { return s[0] + 0.5 * s[1]; }

// The position's three verdicts and two labels.
struct Judged {
  // sampled is one-hot and playouts may hold zero shares. Their smoothed copies keep every share
  // above zero for cross-entropy, while mean squared error uses the raw shares.
  Shares quantised, floating, playouts, playoutsSmoothed, sampled, sampledSmoothed, label, outcome;
  int ply = 0;
  int side = 1;
};

double crossEntropy(const Shares& predicted, const Shares& target) {
  double ce = 0.0;
  for (int k = 0; k < 3; ++k)
    if (target[k] > 0.0) ce -= target[k] * std::log(std::max(predicted[k], 1e-9));
  return ce;
}

// Sums for one row of the error table.
struct Errors {
  long long count = 0;
  double mseLabel = 0, mseOutcome = 0, ceLabel = 0, ceOutcome = 0;

  void add(const Shares& predicted, const Shares& smoothed, const Judged& j) {
    ++count;
    mseLabel += std::pow(score(predicted) - score(j.label), 2);
    mseOutcome += std::pow(score(predicted) - score(j.outcome), 2);
    ceLabel += crossEntropy(smoothed, j.label);
    ceOutcome += crossEntropy(smoothed, j.outcome);
  }
};

void append(std::string& out, const char* format, auto... args) {
  char line[256];
  // snprintf truncates anything past 255 characters.
  std::snprintf(line, sizeof line, format, args...);
  out += line;
}

// verdict selects which Judged member is bucketed.
void calibration(std::string& out, const std::vector<Judged>& judged, Shares Judged::*verdict) {
  struct Bucket {
    long long count = 0;
    double predicted = 0, label = 0, outcome = 0;
  };
  std::array<Bucket, 10> buckets{};
  for (const Judged& j : judged) {
    const double p = score(j.*verdict);
    // The bucket index is floor(10 × score), so 0.37 goes to bucket 3. A score of exactly 1.0
    // would index 10, and min puts it in bucket 9.
    Bucket& b = buckets[std::min(9, static_cast<int>(p * 10.0))];
    ++b.count;
    b.predicted += p;
    b.label += score(j.label);
    b.outcome += score(j.outcome);
  }
  out += "  predicted    count  mean predicted  mean label  mean outcome\n";
  for (int i = 0; i < 10; ++i) {
    const Bucket& b = buckets[i];
    append(out, "  %.1f-%.1f  %9lld", i / 10.0, (i + 1) / 10.0, b.count);
    if (b.count == 0)
      out += "               -           -             -\n";
    else
      append(out, "  %14.4f  %10.4f  %12.4f\n", b.predicted / b.count, b.label / b.count, b.outcome / b.count);
  }
}

// Whether b is a sibling of a: the same side to move, the other player's
// marks the same, and one mark of the player who moved last in another
// cell (the children of one searched position, as --children writes them).
bool siblings(const Position& a, const Position& b) {
  const int side = a.playerToMove();
  if (b.playerToMove() != side) return false;
  // Side 1 to move gives mover 1; side 2 gives mover 0.
  const int mover = 2 - side;  // index of the player who moved last
  int moved = 0;
  for (int q = 0; q < 9; ++q) {
    if (a.marks[1 - mover][q] != b.marks[1 - mover][q]) return false;
    // The XOR sets a bit for each cell where the mover's marks differ. A total of two means one
    // cell lost the mark and another gained it.
    moved += std::popcount(static_cast<unsigned>(a.marks[mover][q] ^ b.marks[mover][q]));
  }
  return moved == 2;
}

// Among runs of siblings, the pairs whose labels differ by at least
// kClearGap, and the share of them each verdict orders as the label does
// (an even verdict counts a half).
constexpr double kClearGap = 0.05;

// A run is a stretch of consecutive entries where each one is a sibling of the one before. Every
// pair within a run is compared, and judged must be index-aligned with heldOut.
void siblingOrder(std::string& out, const std::vector<Sample>& heldOut, const std::vector<Judged>& judged,
                  bool withPlayouts) {
  long long groups = 0, pairs = 0;
  double agree[3] = {0, 0, 0};
  const auto ordered = [](double x, double y, double labelGap) {
    // For example, x 0.7, y 0.4 and a positive gap count 1; the reverse order counts 0.
    if (x == y) return 0.5;
    return (x > y) == (labelGap > 0) ? 1.0 : 0.0;
  };
  std::size_t begin = 0;
  while (begin < heldOut.size()) {
    std::size_t end = begin + 1;
    while (end < heldOut.size() && siblings(heldOut[end - 1].position, heldOut[end].position)) ++end;
    // Only runs of two or more are counted; a lone entry yields no pairs.
    if (end - begin >= 2) ++groups;
    for (std::size_t i = begin; i < end; ++i)
      for (std::size_t k = i + 1; k < end; ++k) {
        const Judged& a = judged[i];
        const Judged& b = judged[k];
        const double gap = score(a.label) - score(b.label);
        if (std::abs(gap) < kClearGap) continue;
        ++pairs;
        agree[0] += ordered(score(a.quantised), score(b.quantised), gap);
        agree[1] += ordered(score(a.sampled), score(b.sampled), gap);
        agree[2] += ordered(score(a.playouts), score(b.playouts), gap);
      }
    begin = end;
  }
  append(out, "\nsiblings: %lld runs, %lld pairs whose labels differ by %.2f or more\n", groups, pairs, kClearGap);
  if (pairs == 0) return;
  const double n = static_cast<double>(pairs);
  append(out, "  ordered as the label: quantised %.4f, sampled %.4f", agree[0] / n, agree[1] / n);
  if (withPlayouts) append(out, ", playouts %.4f", agree[2] / n);
  out += "\n";
}

}  // namespace

std::string judgementReport(const std::vector<Sample>& heldOut, const FloatNetwork& floatNet,
                            const nnue::Network& quantised, const JudgementOptions& options) {
  std::vector<Judged> judged(heldOut.size());
  const auto acc = std::make_unique<nnue::Accumulator>();
  Random rng;
  double gapSum = 0.0;
  double gapMax = 0.0;
  long long verdictDiffers = 0;
  for (std::size_t i = 0; i < heldOut.size(); ++i) {
    const Sample& s = heldOut[i];
    Judged& j = judged[i];
    j.side = s.position.playerToMove();
    for (int p = 0; p < 2; ++p)
      for (int q = 0; q < 9; ++q) j.ply += std::popcount(static_cast<unsigned>(s.position.marks[p][q]));
    // The accumulator is reused for every position and refreshed from that position before each
    // evaluation.
    acc->refresh(quantised, s.position);
    j.quantised = nnue::evaluate(quantised, *acc, j.side).probabilities();
    const std::array<float, 3> f = floatNet.probabilities(s.position);
    j.floating = {f[0], f[1], f[2]};
    j.label = s.rootValue();
    j.outcome = {s.result == 1 ? 1.0 : 0.0, s.result == 0 ? 1.0 : 0.0, s.result == -1 ? 1.0 : 0.0};
    {
      // One result drawn from the quantised verdict, as a network leaf of
      // the search draws it: what the search learns from one such leaf.
      rng.reseed(seedFor(~options.seed, i));
      const double u = static_cast<double>(rng.next()) * (1.0 / 4294967296.0);
      // For example, with quantised {0.5, 0.3, 0.2}, u = 0.6 falls past 0.5 but below 0.8, so the
      // draw is a draw (k = 1).
      const int k = u < j.quantised[0] ? 0 : u < j.quantised[0] + j.quantised[1] ? 1 : 2;
      for (int r = 0; r < 3; ++r) {
        j.sampled[r] = r == k ? 1.0 : 0.0;
        // A one-hot result smooths to 0.6 for the drawn result and 0.2 for each other.
        j.sampledSmoothed[r] = (j.sampled[r] + 0.5) / 2.5;
      }
    }
    if (options.playouts > 0) {
      rng.reseed(seedFor(options.seed, i));
      Shares counts{};
      for (int n = 0; n < options.playouts; ++n) {
        const int winner = playOut(s.position, rng);
        // A winner of -1 counts as a draw; otherwise the result is a win if the winner is the side
        // to move, or a loss.
        counts[winner == -1 ? 1 : winner == j.side ? 0 : 2] += 1.0;
      }
      const double total = options.playouts;
      for (int k = 0; k < 3; ++k) {
        j.playouts[k] = counts[k] / total;
        // Adds 0.5 to each count and 1.5 to the total, so 7 wins in 10 playouts give 7.5 / 11.5 ≈
        // 0.652.
        j.playoutsSmoothed[k] = (counts[k] + 0.5) / (total + 1.5);
      }
    }
    const double gap = std::abs(score(j.floating) - score(j.quantised));
    gapSum += gap;
    gapMax = std::max(gapMax, gap);
    // max_element returns the first largest, so ties pick the earlier result.
    const auto top = [](const Shares& v) { return std::max_element(v.begin(), v.end()) - v.begin(); };
    if (top(j.floating) != top(j.quantised)) ++verdictDiffers;
  }

  std::string out;
  append(out, "held-out positions: %zu\n", heldOut.size());
  out += "expected score for the side to move: win + draw / 2; label: the search's root value; "
         "outcome: the game's result\n";
  if (options.playouts > 0)
    append(out, "playouts: %d per position, seed %llu\n", options.playouts,
           static_cast<unsigned long long>(options.seed));
  out += "\ncalibration of the quantised network\n";
  calibration(out, judged, &Judged::quantised);
  if (options.playouts > 0) {
    append(out, "\ncalibration of the mean of %d playouts\n", options.playouts);
    calibration(out, judged, &Judged::playouts);
  }

  out += "\nerrors: mean squared error of the expected score, cross-entropy of win/draw/loss\n";
  out += "  verdict    positions      count   mse label  mse outcome    ce label  ce outcome\n";
  struct Group {
    const char* name;
    bool (*member)(const Judged&);
  };
  // The groups overlap: the three ply groups split all positions, and so do the two side groups.
  const Group groups[] = {
      {"all", [](const Judged&) { return true; }},
      {"ply 0-20", [](const Judged& j) { return j.ply <= 20; }},
      {"ply 21-40", [](const Judged& j) { return j.ply > 20 && j.ply <= 40; }},
      {"ply 41+", [](const Judged& j) { return j.ply > 40; }},
      {"X to move", [](const Judged& j) { return j.side == 1; }},
      {"O to move", [](const Judged& j) { return j.side == 2; }},
  };
  struct Verdict {
    const char* name;
    Shares Judged::*shares;
    Shares Judged::*smoothed;
  };
  // The network verdicts come from a softmax and serve as their own smoothed shares.
  std::vector<Verdict> verdicts = {{"quantised", &Judged::quantised, &Judged::quantised},
                                   {"float", &Judged::floating, &Judged::floating},
                                   {"sampled", &Judged::sampled, &Judged::sampledSmoothed}};
  if (options.playouts > 0) verdicts.push_back({"playouts", &Judged::playouts, &Judged::playoutsSmoothed});
  for (const Verdict& v : verdicts)
    for (const Group& g : groups) {
      Errors e;
      for (const Judged& j : judged)
        if (g.member(j)) e.add(j.*(v.shares), j.*(v.smoothed), j);
      append(out, "  %-9s  %-9s  %9lld", v.name, g.name, e.count);
      if (e.count == 0)
        out += "           -            -           -           -\n";
      else
        append(out, "  %10.4f  %11.4f  %10.4f  %10.4f\n", e.mseLabel / e.count, e.mseOutcome / e.count,
               e.ceLabel / e.count, e.ceOutcome / e.count);
    }

  siblingOrder(out, heldOut, judged, options.playouts > 0);

  out += "\nquantisation: |float - quantised| expected score";
  // An empty set would divide by zero, so it prints a dash instead.
  if (heldOut.empty())
    out += ": -\n";
  else
    append(out, ": mean %.4f, max %.4f; most likely result differs on %lld of %zu positions\n",
           gapSum / static_cast<double>(heldOut.size()), gapMax, verdictDiffers, heldOut.size());
  return out;
}
