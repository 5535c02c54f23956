// The push tokenizer over the GetVariables response of 10,000 variables: the whole body in one
// piece and in pieces of 16 KiB (as a socket hands them over), against the whole-document parse
// it stands in for (same options) on the same bytes.
#include "VariablesResponse.h"
#include "client/xml/XmlTokenizer.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

namespace {

// Counts what it is told, so that nothing is optimised away.
struct Counter final : zel::XmlHandler {
  std::size_t events = 0, bytes = 0;
  void startElement(std::string_view qname, std::span<const zel::XmlAttribute> attributes) override {
    events += 1 + attributes.size();
    bytes += qname.size();
  }
  void text(std::string_view text, zel::XmlTextKind) override {
    ++events;
    bytes += text.size();
  }
  void endElement() override { ++events; }
  void doctype() override {}
};

void tokenizeInPieces(benchmark::State& state, std::size_t piece) {
  const std::string& body = variablesResponse();
  std::size_t events = 0;
  for (auto _ : state) {
    Counter counter;
    zel::XmlTokenizer tokenizer(counter);
    for (std::size_t at = 0; at < body.size(); at += piece) tokenizer.feed(std::string_view(body).substr(at, piece));
    tokenizer.finish();
    events = counter.events;
    benchmark::DoNotOptimize(counter.bytes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
  state.counters["bytes"] = static_cast<double>(body.size());
  state.counters["events"] = static_cast<double>(events);
}

void BM_TokenizeWhole(benchmark::State& state) { tokenizeInPieces(state, variablesResponse().size()); }
BENCHMARK(BM_TokenizeWhole)->Unit(benchmark::kMillisecond);

void BM_TokenizeIn16KiBPieces(benchmark::State& state) { tokenizeInPieces(state, 16 * 1024); }
BENCHMARK(BM_TokenizeIn16KiBPieces)->Unit(benchmark::kMillisecond);

// The parse in place needs a fresh copy per run, made untimed.
void BM_WholeDocumentParse(benchmark::State& state) {
  const std::string& body = variablesResponse();
  constexpr unsigned options = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol | pugi::parse_embed_pcdata |
                               pugi::parse_ws_pcdata_single | pugi::parse_doctype;
  for (auto _ : state) {
    state.PauseTiming();
    std::string copy = body;
    state.ResumeTiming();
    {
      pugi::xml_document doc;
      benchmark::DoNotOptimize(doc.load_buffer_inplace(copy.data(), copy.size(), options, pugi::encoding_auto));
    }
    state.PauseTiming();
    std::string().swap(copy);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_WholeDocumentParse)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
