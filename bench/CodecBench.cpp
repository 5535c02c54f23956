// Decoding a GetVariables response of 10,000 variables (value record and a profile of three
// named values each) against a bare XML parse of the same bytes, and encoding a request
// with 10,000 IDs.
#include "api/UZELVariableManager.h"
#include "client/SoapReader.h"
#include "client/SoapWriter.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

namespace {

const std::string& variablesResponse() {
  static const std::string body = [] {
    TZELVariables vars;
    for (int i = 0; i < 10'000; ++i) {
      auto v = std::make_unique<TZELVariable>();
      v->VariableID = static_cast<std::uint16_t>(10000 + i);
      v->VariableUpdated = zel::DateTime::parse("2024-05-01T12:00:00.000+02:00");
      v->VariableChanged = zel::DateTime::parse("2024-05-01T11:59:58.250+02:00");
      v->VariableValue = std::make_unique<TZELVarValue>();
      v->VariableValue->ValueType = vtFloat;
      v->VariableValue->ValueFloat = 21.5 + i * 0.01;
      v->VariableValue->ValueString = "Wohnzimmer Temperatur";
      v->VariableProfile = std::make_unique<TZELVarProfile>();
      v->VariableProfile->ProfileName = "~Temperature";
      v->VariableProfile->Suffix = " °C";
      v->VariableProfile->MaxValue = 40;
      v->VariableProfile->StepSize = 0.5f;
      for (int n = 0; n < 3; ++n) {
        auto nv = std::make_unique<TZELNamedValue>();
        nv->Value = n;
        nv->Name_ = "Stufe " + std::to_string(n);
        v->VariableProfile->NamedValues.push_back(std::move(nv));
      }
      vars.push_back(std::move(v));
    }
    const auto& svc = IZELVariableManager::Service();
    TVariableIDs ids;
    const zel::Argument args[] = {{&ids, nullptr}};
    return zel::writeResponse(svc, *svc.find("GetVariables"), &vars, args);
  }();
  return body;
}

void BM_DecodeGetVariables(benchmark::State& state) {
  const std::string& body = variablesResponse();
  const auto& svc = IZELVariableManager::Service();
  const auto& op = *svc.find("GetVariables");
  for (auto _ : state) {
    std::string copy = body;  // the reader parses in place
    TZELVariables result;
    std::vector<zel::ReceivedHeader> headers;
    zel::readResponse(copy, svc, op, &result, {}, headers);
    if (result.size() != 10'000) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
  state.counters["bytes"] = static_cast<double>(body.size());
}
BENCHMARK(BM_DecodeGetVariables)->Unit(benchmark::kMillisecond);

void BM_BarePugixmlParse(benchmark::State& state) {
  const std::string& body = variablesResponse();
  for (auto _ : state) {
    std::string copy = body;
    pugi::xml_document doc;
    benchmark::DoNotOptimize(doc.load_buffer_inplace(copy.data(), copy.size()));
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
