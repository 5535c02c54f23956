// Decoding a GetVariables response of 10,000 variables (value record and a profile of three
// named values each) against a bare XML parse of the same bytes, and encoding a request
// with 10,000 IDs.
#include "VariablesResponse.h"
#include "api/Registry.h"
#include "api/UZELVariableManager.h"
#include "client/soap/SoapReader.h"
#include "client/soap/SoapWriter.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

namespace {

// Both parse a fresh copy of the body (the reader parses in place), made untimed, and are
// timed to the end of the parse or the decode, the parsed tree freed. The decoded records are
// freed untimed: the caller frees them later, and the bare parse makes none.
void BM_DecodeGetVariables(benchmark::State& state) {
  const std::string& body = variablesResponse();
  const auto& svc = IZELVariableManager::Service();
  const auto& op = *svc.find("GetVariables");
  for (auto _ : state) {
    state.PauseTiming();
    std::string copy = body;
    TZELVariables result;
    state.ResumeTiming();
    std::vector<zel::ReceivedHeader> headers;
    zel::readResponse(copy, zel::serviceCatalogue(), svc, op, &result, {}, headers);
    state.PauseTiming();
    if (result.size() != 10'000) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(result);
    TZELVariables().swap(result);
    std::string().swap(copy);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
  state.counters["bytes"] = static_cast<double>(body.size());
}
BENCHMARK(BM_DecodeGetVariables)->Unit(benchmark::kMillisecond);

void BM_BarePugixmlParse(benchmark::State& state) {
  const std::string& body = variablesResponse();
  for (auto _ : state) {
    state.PauseTiming();
    std::string copy = body;
    state.ResumeTiming();
    {
      pugi::xml_document doc;
      benchmark::DoNotOptimize(doc.load_buffer_inplace(copy.data(), copy.size()));
    }
    state.PauseTiming();
    std::string().swap(copy);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_BarePugixmlParse)->Unit(benchmark::kMillisecond);

void BM_EncodeTenThousandIds(benchmark::State& state) {
  TVariableIDs ids;
  for (int i = 0; i < 10'000; ++i) ids.push_back(static_cast<std::uint16_t>(10000 + i * 5));
  const auto& svc = IZELVariableManager::Service();
  const auto& op = *svc.find("GetVariables");
  const zel::Argument args[] = {{&ids, nullptr}};
  std::size_t size = 0;
  for (auto _ : state) {
    const std::string request = zel::writeRequest(svc, op, args);
    size = request.size();
    benchmark::DoNotOptimize(request.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_EncodeTenThousandIds)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
