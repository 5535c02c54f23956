// The text of a simple value on the wire, by its C++ type: what the writer and the reader do
// with a row of the simple kinds once the row is known.
#pragma once

#include "client/base/Base64.h"
#include "client/types/DateTime.h"
#include "client/types/ValueText.h"
#include "client/types/Variant.h"
#include "client/xml/XmlText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace zel {

template <class I>
void appendInt(std::string& out, I v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

template <class V>
void appendWireText(std::string& out, const V& v) {
  if constexpr (std::is_same_v<V, bool>)
    out += v ? "true" : "false";
  else if constexpr (std::is_integral_v<V>)
    appendInt(out, v);  // a byte too: to_chars writes its number
  else if constexpr (std::is_floating_point_v<V>)
    appendFloat(out, static_cast<double>(v));
  else if constexpr (std::is_same_v<V, std::string>)
    appendXmlText(out, v);
  else if constexpr (std::is_same_v<V, DateTime>)
    appendXmlText(out, v.text());
  else if constexpr (std::is_same_v<V, Variant::Bytes>)
    out += base64Encode(v);
  else if constexpr (std::is_same_v<V, Variant::Currency>)
    appendFloat(out, static_cast<double>(v.scaled) / 10000.0);
  else
    static_assert(sizeof(V) == 0, "no wire text for this type");
}

template <class V>
V parseWireText(std::string_view t) {
  if constexpr (std::is_same_v<V, bool>)
    return parseWireBoolean(t);
  else if constexpr (std::is_same_v<V, std::int64_t>)
    return parseWireInt64(t);
  else if constexpr (std::is_integral_v<V>)
    return static_cast<V>(parseWireInteger(t));
  else if constexpr (std::is_floating_point_v<V>)
    return static_cast<V>(parseWireFloat(t));
  else if constexpr (std::is_same_v<V, std::string>)
    return std::string(t);
  else if constexpr (std::is_same_v<V, DateTime>)
    return DateTime::parse(t);
  else if constexpr (std::is_same_v<V, Variant::Bytes>)
    return base64Decode(t);
  else if constexpr (std::is_same_v<V, Variant::Currency>)
    return {std::llround(parseWireFloat(t) * 10000.0)};
  else
    static_assert(sizeof(V) == 0, "no wire text for this type");
}

}  // namespace zel
