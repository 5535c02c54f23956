// JSON <-> slot mapping driven by the type tables, shared by the generic caller and the
// kernel simulator, so that a type added to a table maps without another line of code.
//
// The mapping:
//   booleans, integers, floats, strings   JSON booleans, numbers, strings; integers are range
//                                         checked for their width; floats also accept and
//                                         give "NaN", "INF", "-INF"
//   date-times                            their dateTime text; null when absent
//   enumerations                          the enumerator name (matched with case first, then
//                                         without)
//   records                               objects by declared field name (on input the wire
//                                         name is accepted too); null when absent. An object
//                                         of a registered derived type carries "$type"
//   lists                                 arrays (null reads as an empty list)
//   variants                              null, JSON scalars (booleans, integers as int or
//                                         long, floats as double, strings), arrays, or
//                                         {"type": "xsd:<name>", "value": ...} for any kind
#pragma once

#include "client/json/JsonSink.h"
#include "client/json/ValueJson.h"

#include "client/base/Base64.h"
#include "client/types/TypeInfo.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

// Objects keep their keys in the order written, so records list fields in declaration order.
using Json = nlohmann::ordered_json;

// Fills a slot of the given type from JSON. Throws ConversionError whose message begins with
// the path of the offending value ("Profile.NamedValues[1].Name: ...").
void jsonToSlot(const Json& value, const TypeInfo& type, void* slot, const std::string& path);

// The JSON form of a slot's value as a tree (emitSlot, client/json/ValueJson.h, gives it as events).
Json slotToJson(const TypeInfo& type, const void* slot);

Variant jsonToVariant(const Json& value, const std::string& path);
Json variantToJson(const Variant& value);

// A readable type name for listings and messages: "unsignedShort", "TZELVarType",
// "TZELNamedValue[]", "variant".
std::string typeDisplayName(const TypeInfo& type);

}  // namespace zel
