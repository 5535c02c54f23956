// What every parser run counts, so that each must deliver every element, attribute and text byte
// (and the compiler cannot drop the work), and how a run reports it with its memory.
#pragma once

#include "CountingHeap.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace bench {

// The network hands the body over in pieces of this size to the parsers that take pieces.
constexpr std::size_t kPieceSize = 64 * 1024;

// The piece size a run's argument asks for; 0 gives the whole body at once, to show what the
// pieces cost.
inline std::size_t pieceSize(const benchmark::State& state, const std::string& body) {
  return state.range(0) == 0 ? body.size() : static_cast<std::size_t>(state.range(0));
}

// Registers a run fed in pieces, then one given the whole body.
inline void piecesAndWhole(benchmark::internal::Benchmark* run) {
  run->ArgName("piece")->Arg(static_cast<std::int64_t>(kPieceSize))->Arg(0)->Unit(benchmark::kMillisecond);
}

struct ParseTally {
  std::int64_t elements = 0;
  std::int64_t attributes = 0;  // namespace declarations included
  std::int64_t textBytes = 0;
  unsigned touched = 0;  // the first byte of every name and text, so the data is read

  void element(const char* name) {
    ++elements;
    touched += static_cast<unsigned char>(name[0]);
  }
  void attribute(const char* value) {
    ++attributes;
    touched += static_cast<unsigned char>(value[0]);
  }
  void text(const char* data, std::size_t size) {
    textBytes += static_cast<std::int64_t>(size);
    if (size != 0) touched += static_cast<unsigned char>(data[0]);
  }
};

inline void report(benchmark::State& state, const std::string& body, const ParseTally& tally,
                   const PeakGrowth& memory) {
  benchmark::DoNotOptimize(tally.touched);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
  state.counters["body_bytes"] = static_cast<double>(body.size());
  state.counters["elements"] = static_cast<double>(tally.elements);
  state.counters["attributes"] = static_cast<double>(tally.attributes);
  state.counters["text_bytes"] = static_cast<double>(tally.textBytes);
  state.counters["peak_bytes"] = static_cast<double>(memory.bytes());
  state.counters["allocs"] = static_cast<double>(memory.blocks());
  state.counters["page_faults"] = static_cast<double>(memory.faults());
}

}  // namespace bench
