// expat fed the body in 64 KiB pieces (and, for comparison, whole) through XML_Parse, namespace processing off (the
// reader resolves prefixes itself), its memory through the counted heap.
#include "ParseTally.h"
#include "VariablesResponse.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <algorithm>

namespace {

// expat passes attributes as name, value, name, value and a closing null, hence the step of two;
// only the values are tallied.
void XMLCALL onStart(void* user, const XML_Char* name, const XML_Char** attributes) {
  auto& tally = *static_cast<bench::ParseTally*>(user);
  tally.element(name);
  for (; *attributes != nullptr; attributes += 2) tally.attribute(attributes[1]);
}

void XMLCALL onEnd(void* user, const XML_Char*) { benchmark::DoNotOptimize(user); }

// The text is not null-terminated and one run may arrive over several calls, so the size must go
// along.
void XMLCALL onText(void* user, const XML_Char* data, int size) {
  static_cast<bench::ParseTally*>(user)->text(data, static_cast<std::size_t>(size));
}

const XML_Memory_Handling_Suite kCountedHeap{bench::countedMalloc, bench::countedRealloc, bench::countedFree};

void BM_ExpatPieces(benchmark::State& state) {
  const std::string& body = variablesResponse();
  bench::ParseTally tally;
  bench::PeakGrowth memory;
  const std::size_t piece = bench::pieceSize(state, body);
  for (auto _ : state) {
    tally = {};
    // Starts a new baseline before the parser is created, so its own allocations count and the
    // figures reported are those of the last iteration.
    memory = {};
    XML_Parser parser = XML_ParserCreate_MM(nullptr, &kCountedHeap, nullptr);
    XML_SetUserData(parser, &tally);
    XML_SetElementHandler(parser, onStart, onEnd);
    XML_SetCharacterDataHandler(parser, onText);
    for (std::size_t at = 0; at < body.size(); at += piece) {
      const std::size_t size = std::min(piece, body.size() - at);
      // With a body of 150,000 bytes and pieces of 65,536, the sizes are 65,536, 65,536 and
      // 18,928; only the third reaches the end and is flagged as final.
      const bool last = at + size == body.size();
      if (XML_Parse(parser, body.data() + at, static_cast<int>(size), last) != XML_STATUS_OK) {
        state.SkipWithError(XML_ErrorString(XML_GetErrorCode(parser)));
        // Leaves only the loop over pieces, so the parser is still freed below.
        break;
      }
    }
    XML_ParserFree(parser);
  }
  bench::report(state, body, tally, memory);
}
BENCHMARK(BM_ExpatPieces)->Apply(bench::piecesAndWhole);

}  // namespace
