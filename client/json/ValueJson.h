// The JSON form of any value the type tables describe, written as events (JsonSink) or as text:
// what zelcall prints, for a program's own output and logs.
//
//   booleans, integers, floats, strings   JSON booleans, numbers, strings; a float that is NaN
//                                         or infinite gives "NaN", "INF", "-INF"
//   date-times                            their dateTime text; null when absent
//   enumerations                          the enumerator name
//   records                               objects by declared field name, in declaration
//                                         order; null when absent. An object of a registered
//                                         derived type carries "$type"
//   lists                                 arrays
//   variants                              null, JSON scalars, arrays, or {"type": "xsd:<name>",
//                                         "value": ...} where the scalar alone would lose the kind
#pragma once

#include "JsonSink.h"
#include "JsonWriter.h"
#include "client/types/TypeInfo.h"
#include "client/types/Variant.h"

#include <iosfwd>
#include <string>

namespace zel {

// The value in a slot of the given type (a record's slot is its std::unique_ptr).
void emitSlot(JsonSink& out, const TypeInfo& type, const void* slot);
void emitVariant(JsonSink& out, const Variant& value);

// The JSON text of the value in a slot, and of a variant.
std::string toJson(const TypeInfo& type, const void* slot, JsonLayout layout = JsonLayout::Compact);
std::string toJson(const Variant& value, JsonLayout layout = JsonLayout::Compact);
// A record object of the given record type (not its slot).
void emitRecordObject(JsonSink& out, const TypeInfo& recordType, const void* object);
std::string toJsonObject(const TypeInfo& recordType, const void* object, JsonLayout layout = JsonLayout::Compact);

// A value of a type the tables describe: a simple value, an enumeration, a list, or a record
// object (toJson(*variable)).
template <class T>
std::string toJson(const T& value, JsonLayout layout = JsonLayout::Compact) {
  if constexpr (requires { T::soapType(); })
    return toJsonObject(T::soapType(), &value, layout);
  else
    return toJson(typeOf<T>(), &value, layout);
}

// A variant as a person reads it: a string as it is, anything else its JSON text.
std::string toString(const Variant& value);
std::ostream& operator<<(std::ostream& out, const Variant& value);

}  // namespace zel

// A record of the kernel's types prints as its JSON object (std::cout << *variable).
template <class T>
requires requires { T::soapType(); }
std::ostream& operator<<(std::ostream& out, const T& record) { return out << zel::toJson(record); }
