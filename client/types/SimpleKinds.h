// The simple kinds of value the kernel exchanges, one row each: the kind of a declared value,
// the variant alternative that holds it (and so its C++ type), its XML Schema type name, what
// a variant of that type becomes when read, and how a variant holding it shows in JSON. The
// type descriptors, the writer, the reader, the JSON mapping and the simulator all read this
// table; what differs between kinds beyond it (the text of a number) is code chosen by the
// row's C++ type.
#pragma once

#include "DateTime.h"
#include "Variant.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace zel {

enum class Kind : std::uint8_t {
  Boolean,
  Int8,
  UInt8,
  Int16,
  UInt16,
  Int32,
  UInt32,
  Int64,
  Float32,
  Float64,
  String,
  DateTime,
  Enum,
  Record,
  List,
  Variant
};

// How a variant holding a kind shows in JSON.
enum class JsonForm : std::uint8_t {
  Plain,          // the JSON value itself: true, 7, 2.5, "text"
  PlainIfFinite,  // a plain number; NaN and the infinities tagged, as JSON has none
  Tagged,         // {"type": "xsd:<name>", "value": <the plain form>}
};

struct SimpleKind {
  std::optional<Kind> kind;  // of a declared parameter or field; none: only a variant holds it
  Variant::Kind held;        // the variant alternative holding such a value: its C++ type
  std::string_view xmlName;  // in the XML Schema namespace
  Variant::Kind readAs;      // what a variant typed with xmlName becomes when read
  JsonForm json;
};

// The order is the order in which names are offered and looked up: the first row with a
// name wins (a currency amount travels as a double and reads back as one).
inline constexpr std::array kSimpleKinds{
    SimpleKind{Kind::Int8, Variant::Kind::Int8, "byte", Variant::Kind::Int32, JsonForm::Tagged},
    SimpleKind{Kind::UInt8, Variant::Kind::UInt8, "unsignedByte", Variant::Kind::Int32, JsonForm::Tagged},
    SimpleKind{Kind::Int16, Variant::Kind::Int16, "short", Variant::Kind::Int32, JsonForm::Tagged},
    SimpleKind{Kind::UInt16, Variant::Kind::UInt16, "unsignedShort", Variant::Kind::Int32, JsonForm::Tagged},
    SimpleKind{Kind::Int32, Variant::Kind::Int32, "int", Variant::Kind::Int32, JsonForm::Plain},
    SimpleKind{Kind::UInt32, Variant::Kind::UInt32, "unsignedInt", Variant::Kind::UInt32, JsonForm::Tagged},
    SimpleKind{Kind::Int64, Variant::Kind::Int64, "long", Variant::Kind::Int64, JsonForm::Tagged},
    SimpleKind{Kind::Float32, Variant::Kind::Float32, "float", Variant::Kind::Float64, JsonForm::Tagged},
    SimpleKind{Kind::Float64, Variant::Kind::Float64, "double", Variant::Kind::Float64, JsonForm::PlainIfFinite},
    SimpleKind{Kind::Boolean, Variant::Kind::Boolean, "boolean", Variant::Kind::Boolean, JsonForm::Plain},
    SimpleKind{Kind::String, Variant::Kind::String, "string", Variant::Kind::String, JsonForm::Plain},
    SimpleKind{Kind::DateTime, Variant::Kind::DateTime, "dateTime", Variant::Kind::DateTime, JsonForm::Tagged},
    SimpleKind{std::nullopt, Variant::Kind::Bytes, "base64Binary", Variant::Kind::Bytes, JsonForm::Tagged},
    SimpleKind{std::nullopt, Variant::Kind::Currency, "double", Variant::Kind::Float64, JsonForm::Tagged},
};

// A declared variant: any of the rows, typed by what it holds.
inline constexpr std::string_view kVariantXmlName = "anyType";

// The C++ type of a variant alternative, and of a row.
template <Variant::Kind K>
using VariantValue = std::variant_alternative_t<static_cast<std::size_t>(K), Variant::Storage>;
template <std::size_t Row>
using SimpleValue = VariantValue<kSimpleKinds[Row].held>;

// The slot a declared value of a row lives in: its value, or for a date-time an optional one
// (a declared date-time may be nil).
template <class V>
struct SimpleSlot {
  using Type = V;
};
template <>
struct SimpleSlot<DateTime> {
  using Type = std::optional<DateTime>;
};

// The value a declared slot of value type V holds; a date-time slot must not be empty.
template <class V>
const V& declaredValue(const void* slot) {
  if constexpr (std::is_same_v<V, DateTime>)
    return static_cast<const std::optional<DateTime>*>(slot)->value();
  else
    return *static_cast<const V*>(slot);
}

namespace detail {

consteval std::array<std::uint8_t, 16> rowsByKind() {
  std::array<std::uint8_t, 16> rows{};
  rows.fill(0xFF);
  for (std::size_t i = 0; i < kSimpleKinds.size(); ++i)
    if (kSimpleKinds[i].kind) rows[static_cast<std::size_t>(*kSimpleKinds[i].kind)] = static_cast<std::uint8_t>(i);
  return rows;
}

consteval std::array<std::uint8_t, std::variant_size_v<Variant::Storage>> rowsByHeld() {
  std::array<std::uint8_t, std::variant_size_v<Variant::Storage>> rows{};
  rows.fill(0xFF);
  for (std::size_t i = kSimpleKinds.size(); i-- > 0;)
    rows[static_cast<std::size_t>(kSimpleKinds[i].held)] = static_cast<std::uint8_t>(i);
  return rows;
}

}  // namespace detail

inline constexpr std::array<std::uint8_t, 16> kSimpleRowOfKind = detail::rowsByKind();
inline constexpr auto kSimpleRowOfHeld = detail::rowsByHeld();

// The row of a declared kind, or null for enumerations, records, lists and variants.
constexpr const SimpleKind* simpleKind(Kind kind) {
  const std::uint8_t row = kSimpleRowOfKind[static_cast<std::size_t>(kind)];
  return row == 0xFF ? nullptr : &kSimpleKinds[row];
}
// The row of what a variant holds, or null for nothing, null, arrays and error codes.
constexpr const SimpleKind* simpleKind(Variant::Kind held) {
  const std::uint8_t row = kSimpleRowOfHeld[static_cast<std::size_t>(held)];
  return row == 0xFF ? nullptr : &kSimpleKinds[row];
}
// The first row with an XML Schema type name, or null.
constexpr const SimpleKind* simpleKind(std::string_view xmlName) {
  for (const SimpleKind& row : kSimpleKinds)
    if (row.xmlName == xmlName) return &row;
  return nullptr;
}

namespace detail {

// Calls f.template operator()<I>() for the I given at run time, 0 <= I < 16, by a switch: the
// codec dispatches here for every simple value, and a switch is one indirect jump.
template <class F>
bool withIndex(std::size_t i, F&& f) {
  switch (i) {
    case 0:
      return f.template operator()<0>();
    case 1:
      return f.template operator()<1>();
    case 2:
      return f.template operator()<2>();
    case 3:
      return f.template operator()<3>();
    case 4:
      return f.template operator()<4>();
    case 5:
      return f.template operator()<5>();
    case 6:
      return f.template operator()<6>();
    case 7:
      return f.template operator()<7>();
    case 8:
      return f.template operator()<8>();
    case 9:
      return f.template operator()<9>();
    case 10:
      return f.template operator()<10>();
    case 11:
      return f.template operator()<11>();
    case 12:
      return f.template operator()<12>();
    case 13:
      return f.template operator()<13>();
    case 14:
      return f.template operator()<14>();
    case 15:
      return f.template operator()<15>();
    default:
      return false;
  }
}

template <std::size_t Row, class F>
bool callRow(F& f) {
  if constexpr (Row < kSimpleKinds.size()) {
    f.template operator()<SimpleValue<Row>>();
    return true;
  } else {
    return false;
  }
}

}  // namespace detail

// Calls f.template operator()<V>() with V the C++ value type of the row, or of the row of a
// declared kind; false when there is no such row (enumerations, records, lists, variants).
template <class F>
bool withSimpleValue(const SimpleKind& row, F&& f) {
  static_assert(kSimpleKinds.size() <= 16);
  return detail::withIndex(static_cast<std::size_t>(&row - kSimpleKinds.data()),
                           [&]<std::size_t Row>() { return detail::callRow<Row>(f); });
}
template <class F>
bool withSimpleValue(Kind kind, F&& f) {
  static_assert(kSimpleRowOfKind.size() <= 16);
  return detail::withIndex(static_cast<std::size_t>(kind), [&]<std::size_t K>() {
    constexpr std::uint8_t row = kSimpleRowOfKind[K];
    return detail::callRow<row>(f);  // none (0xFF) is past the table: false
  });
}

// The row whose declared values have C++ slot type T, or none.
template <class T>
constexpr std::optional<std::size_t> simpleRowOfSlot() {
  return []<std::size_t... Rows>(std::index_sequence<Rows...>) {
    std::optional<std::size_t> found;
    ((kSimpleKinds[Rows].kind && std::is_same_v<T, typename SimpleSlot<SimpleValue<Rows>>::Type> && !found
          ? (void)(found = Rows)
          : (void)0),
     ...);
    return found;
  }
  (std::make_index_sequence<kSimpleKinds.size()>{});
}

}  // namespace zel
