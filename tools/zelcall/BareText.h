// A result as `jq -r` prints it, for shell variables (zelcall --raw): a string as its own bytes
// (no quotes, no escapes), a number or boolean as its JSON text, null as "null". A variant's
// tagged form ({"type": "xsd:byte", "value": 5}) gives its value by the same rule; what has no
// bare form (a variant holding an array) stays JSON, in the layout asked for.
#pragma once

#include "client/json/JsonWriter.h"
#include "tools/common/JsonValues.h"

#include <string>

namespace zel {

std::string bareText(const Json& value, JsonLayout layout);

}  // namespace zel
