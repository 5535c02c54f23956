// Allocation functions that count what a parser holds: each block carries its size in front, so
// the live total and its high-water mark are known without asking the C library. Handed to
// expat (XML_ParserCreate_MM), libxml2 (xmlMemSetup) and pugixml
// (set_memory_management_functions); the benchmarks run on one thread.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include <sys/resource.h>

namespace bench {

struct HeapCount {
  std::size_t live = 0;
  std::size_t peak = 0;
  std::size_t blocks = 0;  // allocations made, reallocations included
};

inline HeapCount& heapCount() {
  static HeapCount count;
  return count;
}

namespace detail {
// The size sits in a header as large as the strictest alignment, so the block stays aligned.
constexpr std::size_t kHeader = alignof(std::max_align_t);

inline void* settle(void* raw, std::size_t size) {
  if (raw == nullptr) return nullptr;
  std::memcpy(raw, &size, sizeof size);
  HeapCount& count = heapCount();
  count.live += size;
  ++count.blocks;
  if (count.live > count.peak) count.peak = count.live;
  return static_cast<char*>(raw) + kHeader;
}

inline void* rawOf(void* block) { return static_cast<char*>(block) - kHeader; }

inline std::size_t sizeOf(void* block) {
  std::size_t size = 0;
  std::memcpy(&size, rawOf(block), sizeof size);
  return size;
}
}  // namespace detail

inline void* countedMalloc(std::size_t size) { return detail::settle(std::malloc(size + detail::kHeader), size); }

inline void countedFree(void* block) {
  if (block == nullptr) return;
  heapCount().live -= detail::sizeOf(block);
  std::free(detail::rawOf(block));
}

inline void* countedRealloc(void* block, std::size_t size) {
  if (block == nullptr) return countedMalloc(size);
  const std::size_t old = detail::sizeOf(block);
  void* raw = std::realloc(detail::rawOf(block), size + detail::kHeader);
  if (raw == nullptr) return nullptr;  // the old block stays, and counted
  heapCount().live -= old;
  return detail::settle(raw, size);
}

inline char* countedStrdup(const char* text) {
  const std::size_t size = std::strlen(text) + 1;
  void* copy = countedMalloc(size);
  if (copy != nullptr) std::memcpy(copy, text, size);
  return static_cast<char*>(copy);
}

// The minor page faults of the process so far: memory the kernel hands over on first touch,
// which a tree of tens of megabytes pays for in every fresh process.
inline long minorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// The growth of the counted heap over a scope: the high-water mark above what was live at its
// start, the blocks allocated and the page faults taken.
class PeakGrowth {
 public:
  PeakGrowth() : base_(heapCount().live), blocks_(heapCount().blocks), faults_(minorFaults()) {
    heapCount().peak = base_;
  }
  std::size_t bytes() const { return heapCount().peak - base_; }
  std::size_t blocks() const { return heapCount().blocks - blocks_; }
  long faults() const { return minorFaults() - faults_; }

 private:
  std::size_t base_;
  std::size_t blocks_;
  long faults_;
};

}  // namespace bench
