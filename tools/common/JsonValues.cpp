/*
 * Converts between JSON trees and typed memory slots described by the type tables. Reading
 * recurses through jsonToSlot, which hands records to readRecord and variants to jsonToVariant and
 * extends the path at each level, so an error names the exact value. Writing goes the other way
 * through events: emitSlot or emitVariant drives a JsonTree, which assembles the result. Failures
 * leave as ConversionError, and a slot may by then be partly filled.
 */
#include "JsonValues.h"

#include "cli/Suggestion.h"

#include "api/Registry.h"
#include "client/base/AsciiCase.h"
#include "client/base/Errors.h"
#include "client/types/SimpleKinds.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

namespace zel {
namespace {

// Shortens a value for an error message. Invalid UTF-8 is replaced because dump would otherwise
// throw while the message is being built. A dump of 61 bytes becomes 57 plus three dots, 60 in
// all; one of 60 stays whole.
std::string shortDump(const Json& j) {
  std::string text = j.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (text.size() > 60) text = text.substr(0, 57) + "...";
  return text;
}

[[noreturn]] void fail(const std::string& path, const std::string& message) {
  throw ConversionError(path.empty() ? message : path + ": " + message);
}

[[noreturn]] void expected(const std::string& path, const std::string& what, const Json& got) {
  fail(path, "expected " + what + ", got " + shortDump(got));
}

// Reads an integer within lo to hi. A number written as 3.0 is a float to the JSON library and is
// refused. The unsigned branch does not test lo, so it relies on lo being zero or less.
std::int64_t integerIn(const Json& j, std::int64_t lo, std::int64_t hi, const std::string& path,
                       std::string_view typeName) {
  const std::string what = "an integer of " + std::string(typeName);
  if (!j.is_number_integer()) expected(path, what, j);
  if (j.is_number_unsigned()) {
    const auto u = j.get<std::uint64_t>();
    // Compared before the cast, since a number above the signed 64-bit maximum would turn
    // negative. For an unsigned 16-bit target, 70000 exceeds 65535 and fails here, while -1 takes
    // the signed path below and fails against lo.
    if (u > static_cast<std::uint64_t>(hi)) fail(path, shortDump(j) + " is out of range for " + std::string(typeName));
    return static_cast<std::int64_t>(u);
  }
  const auto v = j.get<std::int64_t>();
  if (v < lo || v > hi) fail(path, shortDump(j) + " is out of range for " + std::string(typeName));
  return v;
}

// JSON has no NaN or infinities; they travel as the texts the wire uses.
double floatFrom(const Json& j, const std::string& path, std::string_view typeName) {
  // Integers count as numbers too, so 3 is accepted for a float.
  if (j.is_number()) return j.get<double>();
  if (j.is_string()) {
    const auto& s = j.get_ref<const std::string&>();
    if (equalsIgnoreCase(s, "NaN")) return std::numeric_limits<double>::quiet_NaN();
    if (equalsIgnoreCase(s, "INF")) return std::numeric_limits<double>::infinity();
    if (equalsIgnoreCase(s, "-INF")) return -std::numeric_limits<double>::infinity();
  }
  expected(path, "a number of " + std::string(typeName) + " (or \"NaN\", \"INF\", \"-INF\")", j);
}

// The reference points into j, so it is good only while j lives unchanged.
const std::string& stringFrom(const Json& j, const std::string& path, std::string_view what) {
  if (!j.is_string()) expected(path, std::string(what), j);
  return j.get_ref<const std::string&>();
}

DateTime dateTimeFrom(const std::string& text, const std::string& path) {
  try {
    return DateTime::parse(text);
  } catch (const ConversionError& e) {
    // Thrown again so that the message starts with the path, which the parser does not know.
    fail(path, e.what());
  }
}

// The JSON value of a simple value, by its C++ type.
template <class V>
V jsonValue(const Json& j, const std::string& path, std::string_view typeName) {
  // Tested before the integral case, because bool is an integral type in C++ and would otherwise
  // accept numbers instead of true and false.
  if constexpr (std::is_same_v<V, bool>) {
    if (!j.is_boolean()) expected(path, "true or false", j);
    return j.get<bool>();
  } else if constexpr (std::is_integral_v<V>) {
    return static_cast<V>(integerIn(j, std::numeric_limits<V>::min(), std::numeric_limits<V>::max(), path, typeName));
  } else if constexpr (std::is_floating_point_v<V>) {
    return static_cast<V>(floatFrom(j, path, typeName));
  } else if constexpr (std::is_same_v<V, std::string>) {
    return stringFrom(j, path, "a string");
  } else if constexpr (std::is_same_v<V, DateTime>) {
    return dateTimeFrom(stringFrom(j, path, "a dateTime text"), path);
  } else if constexpr (std::is_same_v<V, Variant::Bytes>) {
    try {
      return base64Decode(stringFrom(j, path, "a Base64 text"));
    } catch (const ConversionError& e) {
      fail(path, e.what());
    }
  } else if constexpr (std::is_same_v<V, Variant::Currency>) {
    // The amount is held as a count of ten-thousandths: 12.3456 becomes 123456. Rounding instead
    // of truncating keeps a product that lands just below a whole number from losing one unit.
    return {std::llround(floatFrom(j, path, typeName) * 10000.0)};
  } else {
    // The condition depends on V, so it fails only when this branch is instantiated, that is when
    // a simple kind has a C++ type without a case above.
    static_assert(sizeof(V) == 0, "no JSON form for this type");
  }
}

// The XML Schema names a variant may be typed with in JSON, each once, as the table lists them.
const std::string& variantTypeNames() {
  static const std::string names = [] {
    std::string list;
    for (const SimpleKind& row : kSimpleKinds) {
      // Several rows can share a name; only the row that a lookup by that name returns is listed.
      if (simpleKind(row.xmlName) != &row) continue;
      if (!list.empty()) list += ", ";
      list += row.xmlName;
    }
    return list;
  }();
  return names;
}

// Fills a record slot: null empties it, an object gets a newly created record of the declared type
// or of the derived type in "$type". Fields the JSON leaves out keep what create() gave them, and
// an unknown key is an error.
void readRecord(const Json& j, const TypeInfo& declared, void* slot, const std::string& path) {
  const RecordInfo& info = *declared.recordInfo;
  if (j.is_null()) {
    info.slotSet(slot, nullptr);
    return;
  }
  if (!j.is_object()) expected(path, "an object of " + std::string(declared.xmlName) + " or null", j);
  const TypeInfo* actual = &declared;
  if (const auto it = j.find("$type"); it != j.end()) {
    const std::string& name = stringFrom(*it, path + ".$type", "a record type name");
    if (name != declared.xmlName) {
      // The lookup uses the declared type's namespace. The derivesFrom test must pass before the
      // base walk below, which stops only on reaching the declared type.
      const TypeInfo* t = findRegisteredType(declared.xmlNamespace, name);
      if (t == nullptr || t->recordInfo == nullptr || !t->recordInfo->derivesFrom(declared))
        fail(path, "\"" + name + "\" is not a registered type derived from " + std::string(declared.xmlName));
      actual = t;
    }
  }
  void* object = actual->recordInfo->create();
  // A base part may lie at another address than the whole object, so the pointer is adjusted one
  // base at a time. With C derived from B derived from A and a slot of A, this takes two steps.
  // The slot receives the adjusted pointer, while the fields are reached through the original one.
  void* asDeclared = object;
  for (const TypeInfo* t = actual; t != &declared; t = &t->recordInfo->base())
    asDeclared = t->recordInfo->toBase(asDeclared);
  // The slot owns the record before its fields are filled, so a failure below frees it.
  info.slotSet(slot, asDeclared);
  for (const auto& [key, value] : j.items()) {
    if (key == "$type") continue;
    const FieldInfo* field = nullptr;
    // Declared names are searched in full before wire names, so a key that is one field's declared
    // name and another's wire name selects the first.
    for (const FieldInfo& f : actual->recordInfo->fields)
      if (f.declaredName == key) field = &f;
    if (field == nullptr)
      for (const FieldInfo& f : actual->recordInfo->fields)
        if (f.wireName == key) field = &f;
    if (field == nullptr) {
      std::string names;
      std::vector<std::string_view> fieldNames;
      for (const FieldInfo& f : actual->recordInfo->fields) {
        if (!names.empty()) names += ", ";
        names += f.declaredName;
        fieldNames.push_back(f.declaredName);
      }
      fail(path, "no field \"" + key + "\" in " + std::string(actual->xmlName) + cli::didYouMean(key, fieldNames) +
                     " (its fields: " + names + ")");
    }
    jsonToSlot(value, field->type(), field->access(object), path + "." + key);
  }
}

// Builds the tree that slotToJson() returns from the emitted events.
class JsonTree final : public JsonSink {
 public:
  // Moves the tree out, so call it once, after the last event.
  Json take() { return std::move(root_); }
  void null() override { put(nullptr); }
  void boolean(bool v) override { put(v); }
  void integer(std::int64_t v) override { put(v); }
  void unsignedInteger(std::uint64_t v) override { put(v); }
  void number(double v) override { put(v); }
  void string(std::string_view v) override { put(std::string(v)); }
  // The pointer is to the container as stored in its parent, so later values go straight into the
  // final tree.
  void beginObject() override { stack_.push_back(&put(Json::object())); }
  // Kept until the next value is put. A nested object may then overwrite it, since its own place
  // in the parent is already settled.
  void key(std::string_view name) override { key_ = name; }
  void endObject() override { stack_.pop_back(); }
  void beginArray() override { stack_.push_back(&put(Json::array())); }
  void endArray() override { stack_.pop_back(); }

 private:
  // Only the innermost open container grows, so pointers to the open ones stay valid.
  Json& put(Json v) {
    // With no open container the value is the root; this covers a scalar as well as the outermost
    // object or array.
    if (stack_.empty()) return root_ = std::move(v);
    Json& top = *stack_.back();
    if (top.is_array()) {
      top.push_back(std::move(v));
      return top.back();
    }
    return top[key_] = std::move(v);
  }

  Json root_;
  std::vector<Json*> stack_;
  std::string key_;
};

}  // namespace

void jsonToSlot(const Json& j, const TypeInfo& type, void* slot, const std::string& path) {
  const std::string_view name = type.xmlName;
  // Simple kinds are dispatched through their table row, which supplies the C++ type V; the switch
  // below handles the structured kinds.
  if (const SimpleKind* row = simpleKind(type.kind)) {
    withSimpleValue(*row, [&]<class V>() {
      // A date-time slot is an optional and can therefore take null, which the other simple kinds
      // refuse.
      if constexpr (std::is_same_v<V, DateTime>) {
        auto& dt = *static_cast<std::optional<DateTime>*>(slot);
        if (j.is_null())
          dt.reset();
        else
          dt = dateTimeFrom(stringFrom(j, path, "a dateTime text or null"), path);
      } else {
        *static_cast<V*>(slot) = jsonValue<V>(j, path, name);
      }
    });
    return;
  }
  switch (type.kind) {
    case Kind::Enum: {
      const EnumInfo& e = *type.enumInfo;
      const std::string& text = stringFrom(j, path, "an enumerator name of " + std::string(name));
      // Two passes let an exact match win over one that differs only in case. The setter receives
      // the position in the name list.
      for (std::size_t i = 0; i < e.names.size(); ++i)
        if (e.names[i] == text) return e.set(slot, static_cast<int>(i));
      for (std::size_t i = 0; i < e.names.size(); ++i)
        if (equalsIgnoreCase(e.names[i], text)) return e.set(slot, static_cast<int>(i));
      std::string names;
      for (const std::string_view n : e.names) names += (names.empty() ? "" : ", ") + std::string(n);
      fail(path, "\"" + text + "\" names no enumerator of " + std::string(name) + " (" + names + ")");
    }
    case Kind::Record:
      readRecord(j, type, slot, path);
      return;
    case Kind::List: {
      const ListInfo& l = *type.listInfo;
      // Cleared before the null test, so null gives an empty list and no old item survives into
      // the new one.
      l.clear(slot);
      if (j.is_null()) return;
      if (!j.is_array()) expected(path, "an array of " + typeDisplayName(l.item()), j);
      // Sized once before the loop, so the item addresses handed to the recursive calls are not
      // moved by growth.
      l.resize(slot, j.size());
      for (std::size_t i = 0; i < j.size(); ++i)
        jsonToSlot(j[i], l.item(), l.at(slot, i), path + "[" + std::to_string(i) + "]");
      return;
    }
    case Kind::Variant:
      *static_cast<Variant*>(slot) = jsonToVariant(j, path);
      return;
    default:
      break;
  }
  fail(path, "no JSON form for type " + std::string(name));
}

Json slotToJson(const TypeInfo& type, const void* slot) {
  JsonTree tree;
  emitSlot(tree, type, slot);
  return tree.take();
}

// Picks the variant's type from the JSON type. An object is accepted only in the typed form with
// "type" and "value", and arrays convert item by item, so their items may differ in type.
Variant jsonToVariant(const Json& j, const std::string& path) {
  switch (j.type()) {
    case Json::value_t::null:
      return {};
    case Json::value_t::boolean:
      return j.get<bool>();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: {
      const std::int64_t v = integerIn(j, INT64_MIN, INT64_MAX, path, "long");
      // The smallest fit decides: 2147483647 is stored as 32 bits, 2147483648 as 64. Numbers
      // beyond signed 64 bits have already failed in integerIn.
      if (v >= INT32_MIN && v <= INT32_MAX) return static_cast<std::int32_t>(v);
      return v;
    }
    case Json::value_t::number_float:
      return j.get<double>();
    case Json::value_t::string:
      return j.get<std::string>();
    case Json::value_t::array: {
      Variant::Array items;
      for (std::size_t i = 0; i < j.size(); ++i)
        items.push_back(jsonToVariant(j[i], path + "[" + std::to_string(i) + "]"));
      return items;
    }
    case Json::value_t::object:
      break;
    default:
      expected(path, "a variant", j);
  }
  const auto typeIt = j.find("type");
  const auto valueIt = j.find("value");
  // The size test refuses any further key, so a plain object is not mistaken for a typed value.
  if (typeIt == j.end() || valueIt == j.end() || j.size() != 2)
    expected(path, "a variant object {\"type\": \"xsd:...\", \"value\": ...}", j);
  std::string_view t = stringFrom(*typeIt, path + ".type", "an XML Schema type name");
  if (t.starts_with("xsd:")) t.remove_prefix(4);
  const Json& v = *valueIt;
  const std::string vpath = path + ".value";
  if (v.is_null()) return {};
  const SimpleKind* row = simpleKind(t);
  if (row == nullptr)
    fail(path + ".type", "\"" + std::string(t) + "\" is not a variant type (" + variantTypeNames() + ")");
  Variant result;
  // The named type decides how the value is held: 5 typed as long stays a long, where a bare 5
  // would become a 32-bit integer.
  withSimpleValue(*row, [&]<class V>() { result = jsonValue<V>(v, vpath, t); });
  return result;
}

Json variantToJson(const Variant& value) {
  JsonTree tree;
  emitVariant(tree, value);
  return tree.take();
}

std::string typeDisplayName(const TypeInfo& type) {
  switch (type.kind) {
    case Kind::List:
      // Recursion adds one pair of brackets per level, so a list of lists ends in "[][]".
      return typeDisplayName(type.listInfo->item()) + "[]";
    case Kind::Variant:
      return "variant";
    default:
      return std::string(type.xmlName);
  }
}

}  // namespace zel
