// A variable's value (TZELVarValue) in the forms zelcall's verbs and zel-mqtt print: its JSON value, and the
// plain text of `zelcall get`. Each kind goes by the one JSON mapping (JsonValues.h).
#pragma once

#include "client/json/JsonSink.h"

#include "api/UZELVarTypes.h"

#include <string>

namespace zel {

// The value of the record's type: a boolean, number or string for the simple types, the
// variant's JSON form, or for an array a list of {"index": number or key, "type": "vt...",
// "value": ...} (the simulator's data file form).
void emitVarValue(JsonSink& out, const TZELVarValue& value);

// One line's text: a string as it is (a variant's string too), anything else its JSON text.
std::string plainVarValue(const TZELVarValue& value);

}  // namespace zel
