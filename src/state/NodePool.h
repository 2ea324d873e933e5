#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// The bounded store of a game tree's nodes: one array of node-sized slots,
// handed out as runs of adjacent slots (a node's children side by side, so a
// scan over siblings reads memory in order) and taken back one by one or as
// runs. The pool knows slots, not nodes: the tree that owns it (GameTree)
// builds and links nodes in them.
//
// Free slots are tracked in a bitmap. Runs are found by a cursor that sweeps
// the slots in use (next fit); fresh memory is touched only when the sweep
// reaches the end while the used area is still below its budget, so memory
// in use stays close to the live nodes and siblings stay side by side.
class NodePool {
 public:
  // Capacity of a pool by default (12,582,912 nodes): a search at the
  // console's thinking time is ended by the clock, not by the pool, and a
  // full pool keeps the program well under 600 MB resident.
  static constexpr std::uint64_t kDefaultCapacity = (std::uint64_t{1} << 23) + (std::uint64_t{1} << 22);
  // Bytes and alignment of a slot: a node's (checked where nodes are made).
  static constexpr std::size_t kSlotBytes = 24;
  static constexpr std::size_t kSlotAlign = 4;
  // The most slots in one run: a node's children, one per legal move.
  static constexpr unsigned kMaxRun = 81;

  // An empty pool; no memory is taken before its first slot.
  explicit NodePool(std::uint64_t capacity = kDefaultCapacity);
  // Frees the slots, whatever they hold.
  ~NodePool();
  NodePool(const NodePool&) = delete;
  NodePool& operator=(const NodePool&) = delete;

  // Free nodes: capacity minus the slots in use.
  std::uint64_t size() const;
  // Capacity: the most slots in use at once.
  std::uint64_t maxSize() const;
  // Sets the capacity. Throws std::invalid_argument when more slots than that
  // are in use, or when the slot array must grow while slots are in use.
  void setMaxSize(std::uint64_t capacity);
  // Bytes of the slots in use.
  std::uint64_t liveBytes() const;
  // Bytes of storage taken: slots up to the highest one ever used, and the
  // bitmap over them.
  std::uint64_t bytesReserved() const;

  // n (1 to kMaxRun) adjacent free slots, uninitialised. Throws
  // std::bad_alloc when fewer than n are free.
  void* allocateRun(unsigned n);
  // Gives back n adjacent slots from first, which the pool handed out (as one
  // run or several).
  void deallocateRun(const void* first, unsigned n) noexcept;

  // Whether p points into this pool's slots.
  bool owns(const void* p) const;

  // The slot array and its bitmap (NodePool.cpp).
  struct Slots;

 private:
  std::unique_ptr<Slots> slots_;
};
