// pugixml parsing the whole body in place (it takes no pieces): the parse alone, as the reader
// does before it decodes, and the parse with a walk that visits every element, attribute and
// text like the streaming parsers' handlers. The peak memory is the tree's (its pages, through
// set_memory_management_functions).
//
// The build compiles this unit up to three times, ZEL_PUGIXML_LAYOUT naming each in the figures:
// against the installed library, and, given pugixml's source, against the source compiled
// header-only into the unit with the default node layout and with the compact one
// (PUGIXML_COMPACT). Each source build renames the namespace (-Dpugi=...), so the three live in
// one program without their symbols meeting.
#include "ParseTally.h"
#include "VariablesResponse.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <malloc.h>

#include <string>

namespace {

const bool countedHeap = [] {
  pugi::set_memory_management_functions(bench::countedMalloc, bench::countedFree);
  return true;
}();

void walk(const pugi::xml_node& root, bench::ParseTally& tally) {
  for (pugi::xml_node node = root.first_child(); node;) {
    if (node.type() == pugi::node_element) {
      tally.element(node.name());
      for (pugi::xml_attribute attribute = node.first_attribute(); attribute; attribute = attribute.next_attribute())
        tally.attribute(attribute.value());
    } else if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
      const char* value = node.value();
      tally.text(value, std::char_traits<char>::length(value));
    }
    // Depth first without recursion: down, else along, else up until there is a next.
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node && node != root && !node.next_sibling()) node = node.parent();
    if (!node || node == root) break;
    node = node.next_sibling();
  }
}

enum class Memory { AsTheHeapGives, Fresh };

// The body is copied untimed (the parse writes into it), the tree freed timed, as in CodecBench.
// Whether the tree's pages are new to the process is up to glibc's trimming unless asked for:
// Fresh gives the free memory back first (untimed), so every page of the tree is faulted in
// anew, as in a tool run that makes one call.
void parseInPlace(benchmark::State& state, bool walkTree, Memory memoryKind) {
  const std::string& body = variablesResponse();
  bench::ParseTally tally;
  bench::PeakGrowth memory;
  for (auto _ : state) {
    state.PauseTiming();
    std::string copy = body;
    tally = {};
    if (memoryKind == Memory::Fresh) malloc_trim(0);
    state.ResumeTiming();
    memory = {};
    {
      pugi::xml_document doc;
      const pugi::xml_parse_result result = doc.load_buffer_inplace(copy.data(), copy.size());
      if (!result) state.SkipWithError(result.description());
      if (walkTree) walk(doc, tally);
      benchmark::DoNotOptimize(doc.first_child());
    }
    state.PauseTiming();
    std::string().swap(copy);
    state.ResumeTiming();
  }
  bench::report(state, body, tally, memory);
}

const bool registered = [] {
  const std::string prefix = std::string("BM_Pugixml") + ZEL_PUGIXML_LAYOUT;
  const struct {
    const char* name;
    bool walk;
    Memory memory;
  } runs[] = {{"/parse", false, Memory::AsTheHeapGives},
              {"/parse+walk", true, Memory::AsTheHeapGives},
              {"/parse/fresh-memory", false, Memory::Fresh}};
  for (const auto& run : runs)
    benchmark::RegisterBenchmark((prefix + run.name).c_str(), parseInPlace, run.walk, run.memory)
        ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
