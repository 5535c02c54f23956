// The XML parsers a streaming reader of the answers could be built on, measured on the
// 10,000-variable GetVariables body: each must deliver every element, attribute and text byte.
// The parsers that take pieces are fed 64 KiB at a time, as the network would; each figure is
// per body, with the parser's own peak memory (the counted heap, CountingHeap.h).
//
// This unit holds the floor, a scan for '<' over the body. The parsers are in their own units,
// built only where their library is found: ExpatBench.cpp, LibXml2Bench.cpp, and
// PugixmlBench.cpp (against the installed pugixml, and, given its source, compiled here with the
// default and the compact node layout).
#include "ParseTally.h"
#include "VariablesResponse.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

void BM_MemchrFloor(benchmark::State& state) {
  const std::string& body = variablesResponse();
  bench::ParseTally tally;
  bench::PeakGrowth memory;
  for (auto _ : state) {
    tally = {};
    memory = {};
    const char* at = body.data();
    const char* const end = at + body.size();
    while ((at = static_cast<const char*>(std::memchr(at, '<', static_cast<std::size_t>(end - at)))) != nullptr) {
      ++tally.elements;  // every tag, opening or closing
      ++at;
    }
    benchmark::DoNotOptimize(tally.elements);
  }
  bench::report(state, body, tally, memory);
}
BENCHMARK(BM_MemchrFloor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
