// A GetVariables response of 10,000 variables (or as many as asked), each with a value record
// and a profile of three named values, as the kernel simulator would answer it: the decoding
// benchmarks' input.
#pragma once

#include "api/UZELVariableManager.h"
#include "client/soap/SoapWriter.h"
#include "server/ResponseWriter.h"

#include <map>
#include <string>

// Builds a list of variable records and has the server's own response writer serialise it, once
// per distinct count. Later calls return the text kept in a static map, whose entries do not move
// when others are added, so a returned reference stays valid for the rest of the run.
inline const std::string& variablesResponse(int count = 10'000) {
  static std::map<int, std::string> bodies;
  auto [at, added] = bodies.try_emplace(count);
  if (!added) return at->second;
  at->second = [count] {
    TZELVariables vars;
    for (int i = 0; i < count; ++i) {
      auto v = std::make_unique<TZELVariable>();
      // With the default count the identifiers run from 10000 to 19999. They stay distinct in 16
      // bits up to a count of 55,536, where the last is 65535.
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
    // Points at the local, empty ids list, which therefore has to live until writeResponse
    // returns.
    const zel::Argument args[] = {{&ids, nullptr}};
    return zel::writeResponse(svc, *svc.find("GetVariables"), &vars, args);
  }();
  return at->second;
}
