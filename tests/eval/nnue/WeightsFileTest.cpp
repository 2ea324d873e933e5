/*
 * Tests that loadNetwork reads back what saveNetwork writes, and that it refuses with a LoadError
 * naming the problem. It refuses files that are truncated, corrupt, of another version or size,
 * followed by extra bytes, or holding weights or biases outside the range it accepts. Each test
 * starts from the fixture's saved random network, alters its bytes or fields, and compares the
 * refusal text. Further tests check that a network at the bias and weight limits gives the same
 * logits on the portable and AVX2 paths, and that the embedded default network loads.
 */
#include "WeightsFile.h"

#include <gtest/gtest.h>

#include <limits>

#include "Evaluate.h"

#include "DefaultNetwork.h"
#include "NetworkFixtures.h"

namespace nnue {
namespace {

// Returns the LoadError's message, or "loaded" when the bytes load, so each test compares a single
// string whatever happens; any other exception escapes and fails the test.
std::string refusal(const std::vector<std::uint8_t>& bytes) {
  try {
    loadNetwork(bytes.data(), bytes.size());
  } catch (const LoadError& e) {
    return e.what();
  }
  return "loaded";
}

// Sets a header field (little-endian uint32 at offset).
void setField(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
  // Writes the low byte first: for example, 2 is stored as 02 00 00 00.
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Each test gets its own random network from seed 9 and its saved bytes; a test that changes net
// must save it again before its bytes show the change.
class WeightsFile : public ::testing::Test {
 protected:
  std::unique_ptr<Network> net = testing::randomNetwork(9);
  std::vector<std::uint8_t> bytes = saveNetwork(*net);
};

TEST_F(WeightsFile, SavedNetworkLoadsBackEqual) {
  const auto loaded = loadNetwork(bytes.data(), bytes.size());
  EXPECT_EQ(saveNetwork(*loaded), bytes);
  EXPECT_EQ(loaded->hiddenWeights, net->hiddenWeights);
  EXPECT_EQ(loaded->outputBias, net->outputBias);
}

TEST_F(WeightsFile, RefusesATruncatedFile) {
  // Losing one byte is reported against the payload size; cutting the file to 10 bytes is reported
  // against the header instead.
  bytes.pop_back();
  EXPECT_EQ(refusal(bytes), "weights file is truncated: 57979 payload bytes of 57980");
  bytes.resize(10);
  EXPECT_EQ(refusal(bytes), "weights file is truncated: 10 bytes, shorter than its header");
}

TEST_F(WeightsFile, RefusesACorruptPayload) {
  // Flipping one bit past the header keeps the size right, so only the checksum can catch the
  // change.
  bytes[kHeaderBytes + 1000] ^= 0x10;
  EXPECT_EQ(refusal(bytes), "weights file is corrupt: its checksum does not match its contents");
}

TEST_F(WeightsFile, RefusesAnotherVersionOrOtherDimensions) {
  auto other = bytes;
  // Judging by the refusals, offset 8 holds the format version and offset 16 the number of hidden
  // units.
  setField(other, 8, 2);
  EXPECT_EQ(refusal(other), "weights file has format version 2, this build reads version 1");
  other = bytes;
  setField(other, 16, 64);
  EXPECT_EQ(refusal(other), "weights file has 64 hidden units, this build needs 128");
}

TEST_F(WeightsFile, RefusesOtherFilesAndTrailingBytes) {
  auto other = bytes;
  other[0] = 'X';
  EXPECT_EQ(refusal(other), "not a weights file: it does not start with UTTTNNUE");
  bytes.push_back(0);
  EXPECT_EQ(refusal(bytes), "weights file has 1 bytes after its payload");
}

TEST_F(WeightsFile, RefusesAnInt8WeightOutsideTheExactRange) {
  // -128 fits in int8 yet is refused; the limit test below uses ±127. The first weight is reset
  // before the second is set, so each save fails for one reason only.
  net->outputWeights[1][3] = -128;
  bytes = saveNetwork(*net);
  EXPECT_EQ(refusal(bytes), "weights file has a weight of -128 in the output layer at byte 57983");
  net->outputWeights[1][3] = 0;
  net->layer2Weights[0][1] = -128;
  bytes = saveNetwork(*net);
  EXPECT_EQ(refusal(bytes), "weights file has a weight of -128 in the second layer at byte 53857");
}

// A fuzzer found a file whose second-layer bias of -2^31 loaded and then
// overflowed the evaluation's int32 sum.
TEST_F(WeightsFile, RefusesBiasesTheEvaluationCannotSum) {
  // The bias is refused at load, before any evaluation can add it into an int32 sum.
  net->layer2Bias[2] = std::numeric_limits<std::int32_t>::min();
  bytes = saveNetwork(*net);
  EXPECT_EQ(refusal(bytes),
            "weights file has a bias of -2147483648 in the second layer at byte 53800, outside "
            "-1000000000 to 1000000000");
  net->layer2Bias[2] = 0;
  // kBiasLimit + 1 lies just past the accepted range that the message states.
  net->outputBias[2] = kBiasLimit + 1;
  bytes = saveNetwork(*net);
  EXPECT_EQ(refusal(bytes),
            "weights file has a bias of 1000000001 in the output layer at byte 57960, outside "
            "-1000000000 to 1000000000");
}

// At the limits every sum stays inside int32 (the sanitizer build checks),
// and both evaluation paths agree.
TEST_F(WeightsFile, BiasesAtTheLimitLoadAndEvaluate) {
  for (int side = 0; side < 2; ++side) {
    // Biases and weights are set to the accepted extremes, with the output biases alternating in
    // sign, and every accumulator value is 32767, which pushes the sums as far as the loader
    // allows.
    const std::int32_t bias = side == 0 ? kBiasLimit : -kBiasLimit;
    const std::int8_t weight = side == 0 ? 127 : -127;
    net->layer2Bias.fill(bias);
    net->outputBias = {bias, -bias, bias};
    for (auto& row : net->layer2Weights) row.fill(weight);
    for (auto& row : net->outputWeights) row.fill(weight);
    bytes = saveNetwork(*net);
    const auto loaded = loadNetwork(bytes.data(), bytes.size());
    Accumulator acc;
    for (auto& values : acc.values) values.fill(32767);
    const Evaluation e = evaluatePortable(*loaded, acc, 1);
    // Both paths must give identical logits, and the probabilities must still sum to one.
    EXPECT_EQ(e.logits, evaluateAvx2(*loaded, acc, 1).logits);
    const auto p = e.probabilities();
    EXPECT_NEAR(p[0] + p[1] + p[2], 1.0, 1e-9);
  }
}

TEST_F(WeightsFile, MissingFileIsNamed) {
  try {
    loadNetworkFile("/nonexistent/net.nnue");
    FAIL() << "loaded";
  } catch (const LoadError& e) {
    EXPECT_STREQ(e.what(), "cannot open weights file /nonexistent/net.nnue");
  }
}

// The embedded bytes must load and be longer than a header.
TEST(DefaultNetwork, TheEmbeddedFileLoads) {
  EXPECT_NO_THROW(defaultNetwork());
  EXPECT_GT(defaultNetworkSize(), kHeaderBytes);
}

}  // namespace
}  // namespace nnue
