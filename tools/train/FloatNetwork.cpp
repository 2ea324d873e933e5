/*
 * Trains and converts the floating-point value network. The constructor fills one flat weight
 * vector, addressed through the header's offsets, from a seeded generator. forward runs both
 * perspectives' feature sums, two clipped-ReLU layers and a softmax, and keeps every intermediate
 * in a Forward record. loss reuses that record to backpropagate, adding into a caller-owned
 * gradient buffer, so the caller zeroes it once and can sum a batch into it. clip keeps the
 * weights inside the integer ranges, and toNetwork and fromNetwork scale between the float and
 * quantised forms layer by layer.
 */
#include "FloatNetwork.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "Features.h"

namespace {

using namespace nnue;

// The two perspective halves of the hidden layer, concatenated, form the second layer's input.
constexpr int kConcat = 2 * kHidden;

// The largest first-layer weight: 91 features of it still fit an int16 sum at scale 127.
constexpr float kHiddenLimit = 2.5f;
// int8 weights at scale 64 reach 127 / 64.
constexpr float kWeightLimit = 127.0f / kWeightScale;

float clipped(float x) { return std::clamp(x, 0.0f, 1.0f); }
// The clipped ReLU's slope is taken as nonzero only strictly inside (0, 1), so a unit sitting
// exactly at 0 or 1 passes no gradient.
bool passes(float x) { return x > 0.0f && x < 1.0f; }

// out = weights * in + bias, weights row by row (one row per output).
void dense(const float* weights, const float* bias, const float* in, int inputs, float* out, int outputs) {
  // Row j of the weights starts at j * inputs; for example, with 4 inputs, output 2 reads
  // weights[8..11].
  for (int j = 0; j < outputs; ++j) {
    const float* row = weights + j * inputs;
    float s = bias[j];
    for (int i = 0; i < inputs; ++i) s += row[i] * in[i];
    out[j] = s;
  }
}

// For out = weights * in + bias with dOut the loss's gradient by out: adds
// the gradient by the weights and bias to gradWeights and gradBias, and the
// gradient by in to dIn.
void denseBackward(const float* weights, float* gradWeights, float* gradBias, const float* in, int inputs,
                   const float* dOut, int outputs, float* dIn) {
  // Everything is added with +=, so gradWeights, gradBias and dIn must be zeroed or hold earlier
  // sums. An output with a zero gradient contributes nothing to any of them, so it is skipped.
  for (int j = 0; j < outputs; ++j) {
    const float d = dOut[j];
    if (d == 0.0f) continue;
    gradBias[j] += d;
    const float* row = weights + j * inputs;
    float* gradRow = gradWeights + j * inputs;
    for (int i = 0; i < inputs; ++i) {
      gradRow[i] += d * in[i];
      dIn[i] += d * row[i];
    }
  }
}

// Scales, clamps to ±limit, then rounds to nearest. For example, 0.5 at scale 64 becomes 32, while
// 3.0 at scale 64 gives 192, clamped to 127. The clamp keeps the cast inside T whenever the limit
// fits T.
template <typename T>
T quantise(float x, float scale, float limit) {
  return static_cast<T>(std::lround(std::clamp(x * scale, -limit, limit)));
}

}  // namespace

// The vector starts at zero. The output bias is never filled, so it stays 0. The fills draw from
// one generator in a fixed order, so the same seed always gives the same weights.
FloatNetwork::FloatNetwork(std::uint64_t seed) : weights(kSize, 0.0f) {
  std::mt19937_64 draw(seed);
  auto fill = [&](int begin, int count, float scale) {
    std::uniform_real_distribution<float> u(-scale, scale);
    for (int i = 0; i < count; ++i) weights[begin + i] = u(draw);
  };
  // About 20 active features per perspective; a positive bias starts every
  // hidden unit inside the clipped ReLU's slope.
  fill(kHiddenWeights, kInputs * kHidden, 0.1f);
  for (int i = 0; i < kHidden; ++i) weights[kHiddenBias + i] = 0.3f;
  // Uniform on ±1 / sqrt(fan-in) for the two dense layers.
  fill(kLayer2Weights, kLayer2 * kConcat, 1.0f / std::sqrt(static_cast<float>(kConcat)));
  for (int i = 0; i < kLayer2; ++i) weights[kLayer2Bias + i] = 0.2f;
  fill(kOutputWeights, kOutputs * kLayer2, 1.0f / std::sqrt(static_cast<float>(kLayer2)));
}

namespace {

// One forward pass: every layer's values, which the backward pass reuses.
struct Forward {
  // Index 0 holds the side to move's features, index 1 the other side's.
  features::List active[2];
  float acc[kConcat];  // accumulators of the side to move and the other side, side by side
  float x[kConcat];
  float z2[kLayer2];
  float y2[kLayer2];
  float p[kOutputs];  // win, draw and loss probabilities
};

void forward(const float* w, const Position& pos, Forward& f) {
  // playerToMove is 1 or 2 here, so us is 0 or 1 and 1 - us is the other side.
  const int us = pos.playerToMove() - 1;
  features::active(pos, us, f.active[0]);
  features::active(pos, 1 - us, f.active[1]);
  for (int half = 0; half < 2; ++half) {
    float* a = f.acc + half * kHidden;
    // Both halves start from the same hidden bias and add rows of the same hidden weights; only
    // the feature lists differ.
    std::copy(w + FloatNetwork::kHiddenBias, w + FloatNetwork::kHiddenBias + kHidden, a);
    for (int k = 0; k < f.active[half].size; ++k) {
      // Hidden weights are stored feature by feature, so one active feature's kHidden weights are
      // contiguous and are added in a single pass.
      const float* row = w + FloatNetwork::kHiddenWeights + f.active[half].values[k] * kHidden;
      for (int i = 0; i < kHidden; ++i) a[i] += row[i];
    }
  }
  for (int i = 0; i < kConcat; ++i) f.x[i] = clipped(f.acc[i]);
  dense(w + FloatNetwork::kLayer2Weights, w + FloatNetwork::kLayer2Bias, f.x, kConcat, f.z2, kLayer2);
  for (int j = 0; j < kLayer2; ++j) f.y2[j] = clipped(f.z2[j]);
  float z3[kOutputs];
  dense(w + FloatNetwork::kOutputWeights, w + FloatNetwork::kOutputBias, f.y2, kLayer2, z3, kOutputs);
  // Subtracting the largest logit before exp keeps it from overflowing and leaves the softmax
  // unchanged. For example, {1000, 999, 0} becomes exp(0), exp(-1), exp(-1000).
  const float top = *std::max_element(z3, z3 + kOutputs);
  float sum = 0.0f;
  for (int k = 0; k < kOutputs; ++k) sum += f.p[k] = std::exp(z3[k] - top);
  for (int k = 0; k < kOutputs; ++k) f.p[k] /= sum;
}

}  // namespace

std::array<float, 3> FloatNetwork::probabilities(const Position& pos) const {
  Forward f;
  forward(weights.data(), pos, f);
  return {f.p[0], f.p[1], f.p[2]};
}

double FloatNetwork::loss(const Position& pos, const std::array<float, 3>& target, float* gradient) const {
  const float* w = weights.data();
  Forward f;
  forward(w, pos, f);
  const auto& active = f.active;
  const float* acc = f.acc;
  const float* x = f.x;
  const float* z2 = f.z2;
  const float* y2 = f.y2;
  const float* p = f.p;
  double loss = 0.0;
  for (int k = 0; k < kOutputs; ++k)
    if (target[k] > 0.0f) loss -= target[k] * std::log(std::max(p[k], 1e-12f));
  if (gradient == nullptr) return loss;

  // Backward, layer by layer; the softmax with cross-entropy gives p - target.
  float* g = gradient;
  float dz3[kOutputs];
  // This holds because the target shares sum to 1.
  for (int k = 0; k < kOutputs; ++k) dz3[k] = p[k] - target[k];
  // Zeroed because denseBackward adds into dy2.
  float dy2[kLayer2] = {};
  denseBackward(w + kOutputWeights, g + kOutputWeights, g + kOutputBias, y2, kLayer2, dz3, kOutputs, dy2);
  float dz2[kLayer2];
  // Gates by z2, the value before clipping, to match passes in the forward pass.
  for (int j = 0; j < kLayer2; ++j) dz2[j] = passes(z2[j]) ? dy2[j] : 0.0f;
  float dx[kConcat] = {};
  denseBackward(w + kLayer2Weights, g + kLayer2Weights, g + kLayer2Bias, x, kConcat, dz2, kLayer2, dx);
  for (int i = 0; i < kConcat; ++i)
    if (!passes(acc[i])) dx[i] = 0.0f;
  for (int half = 0; half < 2; ++half) {
    const float* d = dx + half * kHidden;
    // The hidden bias is shared by both halves, so it collects both halves' gradient.
    for (int i = 0; i < kHidden; ++i) g[kHiddenBias + i] += d[i];
    for (int k = 0; k < active[half].size; ++k) {
      // Only the rows of features active in this position receive gradient; all other rows are
      // left untouched.
      float* grow = g + kHiddenWeights + active[half].values[k] * kHidden;
      for (int i = 0; i < kHidden; ++i) grow[i] += d[i];
    }
  }
  return loss;
}

void FloatNetwork::clip() {
  // Covers the hidden biases and the hidden weights, which lie between kHiddenBias and
  // kLayer2Bias. The layer-2 and output biases are left out here; toNetwork clamps them to
  // kBiasLimit instead.
  for (int i = kHiddenBias; i < kLayer2Bias; ++i) weights[i] = std::clamp(weights[i], -kHiddenLimit, kHiddenLimit);
  for (int i = kLayer2Weights; i < kOutputBias; ++i) weights[i] = std::clamp(weights[i], -kWeightLimit, kWeightLimit);
  for (int i = kOutputWeights; i < kSize; ++i) weights[i] = std::clamp(weights[i], -kWeightLimit, kWeightLimit);
}

Network FloatNetwork::toNetwork() const {
  Network net;
  const float* w = weights.data();
  const float a = kActivationMax;
  // The hidden layer becomes int16 at scale kActivationMax. Layer-2 and output weights become int8
  // at kWeightScale, and their biases become int32 at kOutputScale.
  for (int i = 0; i < kHidden; ++i) net.hiddenBias[i] = quantise<std::int16_t>(w[kHiddenBias + i], a, 32767.0f);
  for (int f = 0; f < kInputs; ++f)
    for (int i = 0; i < kHidden; ++i)
      net.hiddenWeights[f][i] = quantise<std::int16_t>(w[kHiddenWeights + f * kHidden + i], a, 32767.0f);
  for (int j = 0; j < kLayer2; ++j) {
    net.layer2Bias[j] = quantise<std::int32_t>(w[kLayer2Bias + j], kOutputScale, float{kBiasLimit});
    for (int i = 0; i < kConcat; ++i)
      net.layer2Weights[j][i] = quantise<std::int8_t>(w[kLayer2Weights + j * kConcat + i], kWeightScale, 127.0f);
  }
  for (int k = 0; k < kOutputs; ++k) {
    net.outputBias[k] = quantise<std::int32_t>(w[kOutputBias + k], kOutputScale, float{kBiasLimit});
    for (int j = 0; j < kLayer2; ++j)
      net.outputWeights[k][j] = quantise<std::int8_t>(w[kOutputWeights + k * kLayer2 + j], kWeightScale, 127.0f);
  }
  return net;
}

FloatNetwork FloatNetwork::fromNetwork(const Network& net) {
  // Every section of the vector is overwritten below, so the seed-0 draw does not survive.
  FloatNetwork model(0);
  float* w = model.weights.data();
  const float a = kActivationMax;
  // Each division undoes the scale in toNetwork. A value already on the integer grid and inside
  // its limit therefore rounds back to the same integer.
  for (int i = 0; i < kHidden; ++i) w[kHiddenBias + i] = static_cast<float>(net.hiddenBias[i]) / a;
  for (int f = 0; f < kInputs; ++f)
    for (int i = 0; i < kHidden; ++i) w[kHiddenWeights + f * kHidden + i] = static_cast<float>(net.hiddenWeights[f][i]) / a;
  for (int j = 0; j < kLayer2; ++j) {
    w[kLayer2Bias + j] = static_cast<float>(net.layer2Bias[j]) / kOutputScale;
    for (int i = 0; i < kConcat; ++i)
      w[kLayer2Weights + j * kConcat + i] = static_cast<float>(net.layer2Weights[j][i]) / kWeightScale;
  }
  for (int k = 0; k < kOutputs; ++k) {
    w[kOutputBias + k] = static_cast<float>(net.outputBias[k]) / kOutputScale;
    for (int j = 0; j < kLayer2; ++j)
      w[kOutputWeights + k * kLayer2 + j] = static_cast<float>(net.outputWeights[k][j]) / kWeightScale;
  }
  return model;
}
