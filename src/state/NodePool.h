#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Position.h"

class Node;

// The bounded allocator of tree nodes. Every Node of one pool lives in one
// array of node-sized slots: the search takes a node's children as one run of
// adjacent slots (so a scan over siblings reads memory in order), while Node's
// own operator new and delete take and give back single slots, so a tree freed
// with `delete` node by node gives its nodes back exactly like returnNode.
// A node names another by its slot index (32 bits), which keeps nodes small.
//
// Free slots are tracked in a bitmap. Runs are found by a cursor that sweeps
// the slots in use (next fit); fresh memory is touched only when the sweep
// reaches the end while the used area is still below its budget, so memory
// in use stays close to the live nodes and siblings stay side by side.
//
// Each search owns a pool. Slot indexes are resolved in the pool current on
// the calling thread (see Use), so a tree is only ever touched on a thread
// that has made its pool current; a thread that made none uses a pool of its
// own, made on first use. Two threads with pools of their own share nothing.
// The static functions are the view of the current thread's pool.
class NodePool {
 public:
  // Capacity of a pool by default (12,582,912 nodes): a search at the
  // console's thinking time is ended by the clock, not by the pool, and a
  // full pool keeps the program well under 600 MB resident.
  static constexpr std::uint64_t kDefaultCapacity = (std::uint64_t{1} << 23) + (std::uint64_t{1} << 22);
  // Slot index meaning "no node".
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  // An empty pool; no memory is taken before its first node.
  explicit NodePool(std::uint64_t capacity = kDefaultCapacity);
  // Frees the slots; the nodes still alive in them are gone with them.
  ~NodePool();
  NodePool(const NodePool&) = delete;
  NodePool& operator=(const NodePool&) = delete;

  // Makes a pool the current thread's for the object's lifetime, then puts
  // the previous one back.
  class Use {
   public:
    explicit Use(NodePool& pool);
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

   private:
    NodePool* previous_;
  };
  // The current thread's pool.
  static NodePool& current();

  // This pool's free nodes, capacity, and live nodes' bytes.
  std::uint64_t freeNodes() const;
  std::uint64_t capacity() const;
  std::uint64_t liveBytes() const;
  // Sets this pool's capacity. Throws std::invalid_argument when more nodes
  // than that are alive, or when the slot array must grow while nodes are
  // alive.
  void setCapacity(std::uint64_t capacity);

  // Free nodes of the current pool: capacity minus the nodes alive.
  static std::uint64_t size();
  // Capacity of the current pool: the most nodes alive at once.
  static std::uint64_t maxSize();

  // Destroys the node with its whole subtree and counts every node of it as
  // free again. Null is ignored. The caller must have unlinked the node from
  // its parent's children, or drop that entry right after.
  static void returnNode(Node* node);

  // One raw slot, used by Node's operator new/delete. allocate throws
  // std::bad_alloc at capacity; deallocate accepts only what the pool gave.
  static void* allocate();
  static void deallocate(void* p) noexcept;

  // n (1-81) adjacent raw slots; returns the index of the first. Throws
  // std::bad_alloc when fewer than n nodes are free. The slots go back one by
  // one through deallocate or together through deallocateRun.
  static std::uint32_t allocateRun(unsigned n);
  static void deallocateRun(std::uint32_t first, unsigned n) noexcept;

  // The slot with this index, and the index of a slot, in the current pool.
  // Defined in Node.h.
  static Node* at(std::uint32_t index);
  static std::uint32_t indexOf(const Node* node);

  // Whether p is a slot of the current pool.
  static bool owns(const void* p);

  // Bytes of node storage the current pool has taken: slots up to the
  // highest one ever used, and the bitmap over them.
  static std::uint64_t bytesReserved();

  // Node's own bookkeeping in this pool: lists of child pointers, the stack
  // of discarded subtrees waiting to be freed, and the last position asked
  // for. Only Node uses them.
  struct NodeLists {
    std::vector<std::unique_ptr<Node*[]>> arrays;
    std::vector<std::uint32_t> free;
  };
  NodeLists lists;
  std::uint32_t discarded = kNone;
  const Node* cachedNode = nullptr;
  Position cachedPosition;

  // Base of the current pool's slot array, for at() and indexOf(); null
  // before its first node.
  static inline thread_local constinit unsigned char* base_ = nullptr;

  // The slot array and its bitmap (NodePool.cpp).
  struct Slots;

 private:
  std::unique_ptr<Slots> slots_;

  static inline thread_local constinit NodePool* current_ = nullptr;
  friend struct SlotAccess;
};
