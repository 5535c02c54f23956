/*
 * Walks a value along its type table and emits it as JSON events, so one walk serves any sink.
 * emitSlot is the centre: it settles simple values and enumerations itself, calls itself for list
 * items, and hands records and variants to their own functions, records coming back to it for each
 * field. A variant needs no type table, since it carries its own kind. The text functions at the
 * end run the same walk into a JsonWriter that has no stream.
 */
#include "ValueJson.h"

#include "JsonWriter.h"
#include "client/base/Base64.h"
#include "client/types/SimpleKinds.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <variant>

namespace zel {
namespace {

// JSON has no NaN or infinities: they travel as the texts the wire uses.
void emitFloat(JsonSink& out, double v) {
  if (std::isnan(v))
    out.string("NaN");
  else if (std::isinf(v))
    out.string(v > 0 ? "INF" : "-INF");
  else
    out.number(v);
}

// A 32-bit float shown by its own shortest text (0.1, not 0.10000000149011612).
void emitFloat32(JsonSink& out, float v) {
  if (!std::isfinite(v)) return emitFloat(out, v);
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  *r.ptr = '\0';
  // Widening v directly would carry its binary error into the double. Reading the short text back
  // gives the double nearest to 0.1, which prints as 0.1 again. strtod needs the terminator set
  // above, as to_chars writes none.
  out.number(std::strtod(buf, nullptr));
}

// The callback runs right after the key, so it must emit exactly one value.
void emitTyped(JsonSink& out, std::string_view xsdType, const auto& emitValue) {
  out.beginObject();
  out.key("type");
  out.string("xsd:" + std::string(xsdType));
  out.key("value");
  emitValue();
  out.endObject();
}

// The order of the tests matters: bool is an unsigned integral type too, and would go out as 1 or
// 0 if it were not caught first. A currency counts ten-thousandths, so scaled 12345 becomes
// 1.2345. A type without a branch stops the build.
template <class V>
void emitValue(JsonSink& out, const V& v) {
  if constexpr (std::is_same_v<V, bool>)
    out.boolean(v);
  else if constexpr (std::is_integral_v<V> && std::is_signed_v<V>)
    out.integer(v);
  else if constexpr (std::is_integral_v<V>)
    out.unsignedInteger(v);
  else if constexpr (std::is_same_v<V, float>)
    emitFloat32(out, v);
  else if constexpr (std::is_same_v<V, double>)
    emitFloat(out, v);
  else if constexpr (std::is_same_v<V, std::string>)
    out.string(v);
  else if constexpr (std::is_same_v<V, DateTime>)
    out.string(v.text());
  else if constexpr (std::is_same_v<V, Variant::Bytes>)
    out.string(base64Encode(v));
  else if constexpr (std::is_same_v<V, Variant::Currency>)
    out.number(static_cast<double>(v.scaled) / 10000.0);
  else
    static_assert(sizeof(V) == 0, "no JSON form for this type");
}

// Types that are not floating point answer true, so emitVariant can ask this of whatever
// alternative it holds.
template <class V>
bool isFinite(const V& v) {
  if constexpr (std::is_floating_point_v<V>)
    return std::isfinite(v);
  else
    return true;
}

void emitRecord(JsonSink& out, const TypeInfo& declared, const void* slot) {
  const void* object = declared.recordInfo->slotGet(slot);
  if (object == nullptr) return out.null();
  emitRecordObject(out, declared, object);
}

}  // namespace

void emitRecordObject(JsonSink& out, const TypeInfo& declared, const void* object) {
  const RecordInfo& info = *declared.recordInfo;
  const TypeInfo* actual = &declared;
  if (info.dynamic != nullptr) {
    // Type and pointer are replaced together: the fields of the derived type must be reached from
    // the derived object's own address. With no type returned, the object is written with its
    // declared fields.
    const auto [type, derived] = info.dynamic(object);
    if (type != nullptr) {
      actual = type;
      object = derived;
    }
  }
  out.beginObject();
  // Types are compared by address, so an object whose dynamic type is the declared one gets no
  // "$type".
  if (actual != &declared) {
    out.key("$type");
    out.string(actual->xmlName);
  }
  for (const FieldInfo& f : actual->recordInfo->fields) {
    out.key(f.declaredName);
    emitSlot(out, f.type(), f.access(const_cast<void*>(object)));
  }
  out.endObject();
}

void emitSlot(JsonSink& out, const TypeInfo& type, const void* slot) {
  if (const SimpleKind* row = simpleKind(type.kind)) {
    // The lambda is called with the C++ type of the kind as V, and the cast below relies on the
    // slot holding just that type. Date-times differ: their slot is an optional, and an empty one
    // gives null.
    withSimpleValue(*row, [&]<class V>() {
      if constexpr (std::is_same_v<V, DateTime>) {
        const auto& dt = *static_cast<const std::optional<DateTime>*>(slot);
        if (dt)
          emitValue(out, *dt);
        else
          out.null();
      } else {
        emitValue(out, *static_cast<const V*>(slot));
      }
    });
    return;
  }
  switch (type.kind) {
    case Kind::Enum: {
      const int ordinal = type.enumInfo->get(slot);
      // A kernel may send a text that names no enumerator; the reader's ordinal then shows.
      if (ordinal < 0 || static_cast<std::size_t>(ordinal) >= type.enumInfo->names.size()) return out.integer(ordinal);
      // With three names, ordinals 0 to 2 give a name, while -1 or 3 went out as a number above.
      return out.string(type.enumInfo->names[static_cast<std::size_t>(ordinal)]);
    }
    case Kind::Record:
      return emitRecord(out, type, slot);
    case Kind::List: {
      const ListInfo& l = *type.listInfo;
      out.beginArray();
      const std::size_t n = l.size(slot);
      for (std::size_t i = 0; i < n; ++i) emitSlot(out, l.item(), l.at(const_cast<void*>(slot), i));
      return out.endArray();
    }
    case Kind::Variant:
      return emitVariant(out, *static_cast<const Variant*>(slot));
    default:
      break;
  }
  // A kind without a case still emits one value, because a key may already have been written and
  // must be followed by something.
  out.null();
}

void emitVariant(JsonSink& out, const Variant& value) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate> || std::is_same_v<T, Variant::Null>)
          out.null();
        else if constexpr (std::is_same_v<T, Variant::Array>) {
          out.beginArray();
          for (const Variant& item : v) emitVariant(out, item);
          out.endArray();
        } else if constexpr (!std::is_same_v<T, Variant::ErrorCode>) {
          // The row says whether the bare scalar is enough. Under PlainIfFinite a double 1.5 goes
          // out as a number, but NaN is wrapped with its type, which tells it from a string
          // variant holding "NaN".
          const SimpleKind& row = *simpleKind(value.kind());
          if (row.json == JsonForm::Plain || (row.json == JsonForm::PlainIfFinite && isFinite(v)))
            emitValue(out, v);
          else
            emitTyped(out, row.xmlName, [&] { emitValue(out, v); });
        } else {
          // Written out here because emitTyped would put "xsd:" before the type. A code of 5 gives
          // {"type":"error","value":5}.
          out.beginObject();
          out.key("type");
          out.string("error");
          out.key("value");
          out.integer(v.code);
          out.endObject();
        }
      },
      value.storage());
}

std::string toJson(const TypeInfo& type, const void* slot, JsonLayout layout) {
  JsonWriter out(layout);
  emitSlot(out, type, slot);
  // Without a stream the writer never empties its buffer, so text() is the whole value.
  return out.text();
}

std::string toJsonObject(const TypeInfo& recordType, const void* object, JsonLayout layout) {
  JsonWriter out(layout);
  emitRecordObject(out, recordType, object);
  return out.text();
}

std::string toJson(const Variant& value, JsonLayout layout) {
  JsonWriter out(layout);
  emitVariant(out, value);
  return out.text();
}

// Only a string at the top loses its quotes: the string a prints as a, but an array holding it
// prints as ["a"].
std::string toString(const Variant& value) {
  if (const auto* text = std::get_if<std::string>(&value.storage())) return *text;
  return toJson(value);
}

std::ostream& operator<<(std::ostream& out, const Variant& value) { return out << toString(value); }

}  // namespace zel
