/*
 * Turns a Network into the bytes of a weights file and back, and refuses bytes it cannot take
 * whole. saveNetwork writes the payload first with Writer, then builds the header around it,
 * because the header's checksum covers the payload. loadNetwork checks the header, the exact
 * length and the checksum before reading any value. It then reads every field with Reader in the
 * same order saveNetwork wrote them, and checks the later layers' biases and int8 weights against
 * the limits the evaluation needs. Every refusal is a LoadError; loadNetworkFile adds the path to
 * its message.
 */
#include "WeightsFile.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace nnue {

namespace {

// The bytes every weights file starts with; compared with memcmp over its eight bytes, so no
// terminating zero belongs to it.
constexpr char kMagic[8] = {'U', 'T', 'T', 'T', 'N', 'N', 'U', 'E'};

// Payload size from the dimensions: int16 values take 2 bytes, int32 biases 4 and int8 weights 1.
// With kHidden 128, kLayer2 16 and kOutputs 3 this comes to 4476 + 256 * kInputs bytes.
constexpr std::size_t kPayloadBytes =
    2 * kHidden + 2 * kInputs * kHidden + 4 * kLayer2 + 2 * kHidden * kLayer2 + 4 * kOutputs +
    kLayer2 * kOutputs;

// Writes little-endian numbers one after the other.
class Writer {
 public:
  explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}
  void bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    out_.insert(out_.end(), b, b + n);
  }
  template <typename T>
  void number(T value) {
    using U = std::make_unsigned_t<T>;
    // Going through the unsigned type makes the shifts well defined for negative values: an int16
    // of -2 becomes 0xFFFE and is written as FE FF.
    const U u = static_cast<U>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i) out_.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
  }
  template <typename Array>
  void numbers(const Array& values) {
    for (auto v : values) number(v);
  }

 private:
  std::vector<std::uint8_t>& out_;
};

// Reads little-endian numbers; the caller has checked the length.
class Reader {
 public:
  explicit Reader(const std::uint8_t* p) : p_(p) {}
  template <typename T>
  T number() {
    using U = std::make_unsigned_t<T>;
    U u = 0;
    // Byte i lands at bits 8i and up, and the conversion back to T restores negative values, so FE
    // FF reads back as -2.
    for (std::size_t i = 0; i < sizeof(T); ++i) u = static_cast<U>(u | (U{p_[i]} << (8 * i)));
    p_ += sizeof(T);
    return static_cast<T>(u);
  }
  template <typename Array>
  void numbers(Array& values) {
    // v is a reference, so stripping it gives the element type, which decides how many bytes
    // number reads.
    for (auto& v : values) v = number<std::remove_reference_t<decltype(v)>>();
  }

 private:
  const std::uint8_t* p_;
};

void checkDimension(const char* name, std::uint32_t found, int expected) {
  if (found != static_cast<std::uint32_t>(expected))
    throw LoadError("weights file has " + std::to_string(found) + " " + name + ", this build needs " +
                    std::to_string(expected));
}

// Byte offsets of the payload's fields in the file.
constexpr std::size_t kHiddenBiasAt = kHeaderBytes;
// Each offset is the previous one plus that field's size; with kHidden 128 the hidden weights
// start at 32 + 256 = 288.
constexpr std::size_t kHiddenWeightsAt = kHiddenBiasAt + 2 * kHidden;
constexpr std::size_t kLayer2BiasAt = kHiddenWeightsAt + 2 * kInputs * kHidden;
constexpr std::size_t kLayer2WeightsAt = kLayer2BiasAt + 4 * kLayer2;
constexpr std::size_t kOutputBiasAt = kLayer2WeightsAt + 2 * kHidden * kLayer2;
constexpr std::size_t kOutputWeightsAt = kOutputBiasAt + 4 * kOutputs;
// Ties these offsets to kPayloadBytes, so the two sums cannot drift apart when a field changes.
static_assert(kOutputWeightsAt + kLayer2 * kOutputs == kHeaderBytes + kPayloadBytes);

// The evaluation is exact for int8 weights in [-127, 127] only (see Network.h).
template <typename Rows>
void checkWeights(const Rows& rows, const char* field, std::size_t offset) {
  for (const auto& row : rows)
    for (std::int8_t w : row) {
      // -128 is the only int8 value outside [-127, 127], so this one test keeps the bound.
      if (w == -128)
        throw LoadError(std::string("weights file has a weight of -128 in the ") + field + " at byte " +
                        std::to_string(offset));
      // offset starts at the field's first byte and moves one byte per int8 weight, so the message
      // names the failing weight's own byte.
      ++offset;
    }
}

// Larger biases would overflow the int32 sums of the evaluation.
template <typename Values>
void checkBiases(const Values& values, const char* field, std::size_t offset) {
  for (std::int32_t b : values) {
    if (b < -kBiasLimit || b > kBiasLimit)
      throw LoadError("weights file has a bias of " + std::to_string(b) + " in the " + field + " at byte " +
                      std::to_string(offset) + ", outside -" + std::to_string(kBiasLimit) + " to " +
                      std::to_string(kBiasLimit));
    // Each int32 bias takes four bytes of the file.
    offset += 4;
  }
}

}  // namespace

std::uint32_t checksum(const std::uint8_t* bytes, std::size_t size) {
  // FNV-1a: each byte is xored in and the hash is then multiplied by the FNV prime, all mod 2^32.
  std::uint32_t h = 2166136261u;
  for (std::size_t i = 0; i < size; ++i) {
    h ^= bytes[i];
    h *= 16777619u;
  }
  return h;
}

std::vector<std::uint8_t> saveNetwork(const Network& net) {
  std::vector<std::uint8_t> payload;
  payload.reserve(kPayloadBytes);
  Writer p(payload);
  p.numbers(net.hiddenBias);
  for (const auto& row : net.hiddenWeights) p.numbers(row);
  p.numbers(net.layer2Bias);
  for (const auto& row : net.layer2Weights) p.numbers(row);
  p.numbers(net.outputBias);
  for (const auto& row : net.outputWeights) p.numbers(row);

  // The header needs the payload's checksum, so the payload is built first and copied in after the
  // header: 8 magic bytes and six 4-byte numbers make the 32 header bytes.
  std::vector<std::uint8_t> file;
  file.reserve(kHeaderBytes + payload.size());
  Writer h(file);
  h.bytes(kMagic, sizeof kMagic);
  h.number(kFormatVersion);
  // This build's dimensions are written here, and loadNetwork demands them back.
  for (int d : {kInputs, kHidden, kLayer2, kOutputs}) h.number(static_cast<std::uint32_t>(d));
  h.number(checksum(payload.data(), payload.size()));
  h.bytes(payload.data(), payload.size());
  return file;
}

std::unique_ptr<Network> loadNetwork(const std::uint8_t* bytes, std::size_t size) {
  // Checked first because the magic comparison and the header reads below touch all 32 header
  // bytes without looking at size.
  if (size < kHeaderBytes)
    throw LoadError("weights file is truncated: " + std::to_string(size) + " bytes, shorter than its header");
  if (std::memcmp(bytes, kMagic, sizeof kMagic) != 0)
    throw LoadError("not a weights file: it does not start with UTTTNNUE");
  Reader header(bytes + sizeof kMagic);
  const auto version = header.number<std::uint32_t>();
  if (version != kFormatVersion)
    throw LoadError("weights file has format version " + std::to_string(version) +
                    ", this build reads version " + std::to_string(kFormatVersion));
  checkDimension("inputs", header.number<std::uint32_t>(), kInputs);
  checkDimension("hidden units", header.number<std::uint32_t>(), kHidden);
  checkDimension("second-layer units", header.number<std::uint32_t>(), kLayer2);
  checkDimension("outputs", header.number<std::uint32_t>(), kOutputs);
  const auto sum = header.number<std::uint32_t>();
  // size is at least kHeaderBytes here, so this subtraction cannot wrap.
  const std::size_t payload = size - kHeaderBytes;
  if (payload < kPayloadBytes)
    throw LoadError("weights file is truncated: " + std::to_string(payload) + " payload bytes of " +
                    std::to_string(kPayloadBytes));
  if (payload > kPayloadBytes)
    throw LoadError("weights file has " + std::to_string(payload - kPayloadBytes) +
                    " bytes after its payload");
  // The checksum is checked before any value is read, so a damaged file is refused as corrupt and
  // not for whatever values it happens to hold.
  if (checksum(bytes + kHeaderBytes, payload) != sum)
    throw LoadError("weights file is corrupt: its checksum does not match its contents");

  // From here on, a throw destroys net through the unique_ptr, so no half-read network is
  // returned.
  auto net = std::make_unique<Network>();
  Reader r(bytes + kHeaderBytes);
  r.numbers(net->hiddenBias);
  for (auto& row : net->hiddenWeights) r.numbers(row);
  r.numbers(net->layer2Bias);
  for (auto& row : net->layer2Weights) r.numbers(row);
  r.numbers(net->outputBias);
  for (auto& row : net->outputWeights) r.numbers(row);
  // The value checks run on the network already read and pass each field's file offset, so a
  // message can point at the offending byte.
  checkBiases(net->layer2Bias, "second layer", kLayer2BiasAt);
  checkWeights(net->layer2Weights, "second layer", kLayer2WeightsAt);
  checkBiases(net->outputBias, "output layer", kOutputBiasAt);
  checkWeights(net->outputWeights, "output layer", kOutputWeightsAt);
  return net;
}

std::unique_ptr<Network> loadNetworkFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw LoadError("cannot open weights file " + path);
  // Reads the whole file through the stream buffer; the extra parentheses keep this a variable and
  // not a function declaration.
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Running into the end of the file is expected here; only bad() marks a failed read.
  if (in.bad()) throw LoadError("cannot read weights file " + path);
  try {
    return loadNetwork(bytes.data(), bytes.size());
  } catch (const LoadError& e) {
    // Rethrows with the path in front, so the message says which file loadNetwork was refusing.
    throw LoadError(path + ": " + e.what());
  }
}

}  // namespace nnue
