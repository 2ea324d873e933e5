#include "NodePool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <new>
#include <random>
#include <vector>

namespace {

using SlotRun = std::pair<unsigned char*, unsigned>;

unsigned char* take(NodePool& pool, unsigned n) { return static_cast<unsigned char*>(pool.allocateRun(n)); }

// Random runs and single frees against a model of which slots are live: a
// run is always n adjacent slots none of which is live, and the free count
// is exact throughout.
TEST(NodePool, RunsAreAdjacentFreeSlotsAndNeverOverlapLiveOnes) {
  NodePool pool(5000);
  std::mt19937 rng(7);
  std::map<const unsigned char*, bool> live;
  std::vector<SlotRun> runs;
  for (int step = 0; step < 4000; ++step) {
    const unsigned n = 1 + rng() % 81;
    if (rng() % 3 != 0 && pool.size() >= n) {
      unsigned char* first = take(pool, n);
      for (unsigned i = 0; i < n; ++i) {
        ASSERT_FALSE(live[first + i * NodePool::kSlotBytes]) << "a slot handed out twice";
        ASSERT_TRUE(pool.owns(first + i * NodePool::kSlotBytes));
        live[first + i * NodePool::kSlotBytes] = true;
      }
      runs.emplace_back(first, n);
    } else if (!runs.empty()) {
      // Free a whole run, or only one of its slots (the rest stays live).
      const std::size_t r = rng() % runs.size();
      auto [first, count] = runs[r];
      runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(r));
      if (rng() % 2 == 0) {
        pool.deallocateRun(first, count);
        for (unsigned i = 0; i < count; ++i) live[first + i * NodePool::kSlotBytes] = false;
      } else {
        const unsigned one = static_cast<unsigned>(rng() % count);
        pool.deallocateRun(first + one * NodePool::kSlotBytes, 1);
        live[first + one * NodePool::kSlotBytes] = false;
        for (unsigned i = 0; i < count; ++i)
          if (i != one) runs.emplace_back(first + i * NodePool::kSlotBytes, 1);
      }
    }
    const auto alive = static_cast<std::uint64_t>(
        std::count_if(live.begin(), live.end(), [](const auto& e) { return e.second; }));
    ASSERT_EQ(pool.size(), pool.maxSize() - alive);
  }
  for (auto [first, count] : runs) pool.deallocateRun(first, count);
  EXPECT_EQ(pool.size(), pool.maxSize());
}

// Filling a pool, freeing most of it and filling it again, over and over, as
// a game's moves do: freed slots are found again, so the storage touched
// stays within the pool's budget instead of growing with every round.
TEST(NodePool, FreedSlotsAreReusedSoStorageStaysBounded) {
  const std::uint64_t capacity = 20000;
  NodePool pool(capacity);
  std::mt19937 rng(11);
  std::vector<SlotRun> runs;
  std::uint64_t afterFirstRound = 0;
  for (int round = 0; round < 60; ++round) {
    for (unsigned n = 1 + rng() % 81; pool.size() >= n; n = 1 + rng() % 81) runs.emplace_back(take(pool, n), n);
    std::shuffle(runs.begin(), runs.end(), rng);
    while (runs.size() > 20) {
      pool.deallocateRun(runs.back().first, runs.back().second);
      runs.pop_back();
    }
    if (round == 0) afterFirstRound = pool.bytesReserved();
  }
  const std::uint64_t budgetSlots = capacity + capacity / 16 + (1u << 16);
  EXPECT_LE(pool.bytesReserved(), budgetSlots * (NodePool::kSlotBytes + 1));
  EXPECT_GE(pool.bytesReserved(), afterFirstRound);
  for (auto [first, count] : runs) pool.deallocateRun(first, count);
}

TEST(NodePool, AFullPoolRefusesAndCapacityChangesOnlyWhereItCan) {
  NodePool pool(5);
  unsigned char* four = take(pool, 4);
  EXPECT_THROW(pool.allocateRun(2), std::bad_alloc);
  unsigned char* last = take(pool, 1);
  EXPECT_EQ(pool.size(), 0u);
  EXPECT_THROW(pool.allocateRun(1), std::bad_alloc);
  EXPECT_THROW(pool.setMaxSize(4), std::invalid_argument);  // five are in use
  pool.setMaxSize(8);
  EXPECT_EQ(pool.size(), 3u);
  // Growing past the slot array needs an empty pool.
  EXPECT_THROW(pool.setMaxSize(NodePool::kDefaultCapacity * 4), std::invalid_argument);
  pool.deallocateRun(four, 4);
  pool.deallocateRun(last, 1);
  pool.setMaxSize(NodePool::kDefaultCapacity * 4);
  EXPECT_EQ(pool.size(), NodePool::kDefaultCapacity * 4);
  EXPECT_EQ(pool.liveBytes(), 0u);
}

}  // namespace
