#pragma once

#include <array>
#include <cstdint>

// The sequence of the C library's rand() after srand(seed) (glibc's additive
// feedback generator, TYPE_3), as an object: each search draws from its own,
// so searches in several threads never share a generator, while a seed gives
// the same draws as srand and rand did.
class CRandom {
 public:
  explicit CRandom(std::uint32_t seed = 1) { reseed(seed); }

  // Restarts the sequence as srand(seed) does.
  void reseed(std::uint32_t seed) {
    std::array<std::int32_t, 34> r{};
    r[0] = static_cast<std::int32_t>(seed == 0 ? 1 : seed);
    for (int i = 1; i < 31; ++i) {
      // 16807 * r mod (2^31 - 1) without overflow (Schrage's method).
      const std::int64_t word = r[i - 1];
      std::int64_t next = 16807 * (word % 127773) - 2836 * (word / 127773);
      if (next < 0) next += 2147483647;
      r[i] = static_cast<std::int32_t>(next);
    }
    for (int i = 31; i < 34; ++i) r[i] = r[i - 31];
    for (int i = 0; i < 34; ++i) table_[i % 34] = static_cast<std::uint32_t>(r[i]);
    index_ = 34;
    // The library throws away the first 310 values.
    for (int i = 0; i < 310; ++i) step();
  }

  // The next value, 0 to 2^31 - 1, as rand() would return it.
  int next() { return static_cast<int>(step() >> 1); }

 private:
  // r[i] = r[i - 31] + r[i - 3] (mod 2^32), kept in a ring of the last 34.
  std::uint32_t step() {
    const std::uint32_t v = table_[(index_ - 31) % 34] + table_[(index_ - 3) % 34];
    table_[index_ % 34] = v;
    ++index_;
    if (index_ >= 34 * 1000) index_ -= 34 * 999;  // keep the ring index small; multiples of 34 keep positions
    return v;
  }

  std::array<std::uint32_t, 34> table_{};
  std::uint32_t index_ = 34;
};
