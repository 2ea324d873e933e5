#pragma once

#include <atomic>
#include <chrono>

// A clock that moves a fixed step forward each time it is read, for builds
// that must replay a search exactly (the fuzzers): how far a timed search
// gets then depends on the work it did, not on the machine's speed or load.
struct StepClock {
  using duration = std::chrono::steady_clock::duration;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<StepClock>;
  static constexpr bool is_steady = true;
  static constexpr duration kStep = std::chrono::milliseconds(1);

  static time_point now() noexcept {
    static std::atomic<rep> ticks{0};
    return time_point(duration(ticks.fetch_add(kStep.count(), std::memory_order_relaxed) + kStep.count()));
  }
};
