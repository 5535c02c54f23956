// One description per C++ type that travels to the kernel: its kind, its XML name and the
// operations the codec needs on a value of it. Records list their fields once, here; the
// request writer, the response reader, the JSON mapping and the simulator all read that list.
//
// A value lives in a "slot": the C++ object a record field, a parameter or a list item holds.
// Simple values are their own slots; a record's slot is std::unique_ptr<Record> (it may be
// absent); a date-time's slot is std::optional<DateTime>; a list's slot is std::vector<Item>.
#pragma once

#include "DateTime.h"
#include "SimpleKinds.h"
#include "Variant.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zel {

inline constexpr std::string_view kXsdNamespace = "http://www.w3.org/2001/XMLSchema";
inline constexpr std::string_view kTypesNamespace = "urn:UZELTypes";

struct TypeInfo;
using TypeRef = const TypeInfo& (*)();

struct EnumInfo {
  std::span<const std::string_view> names;  // enumerator names, by ordinal
  int (*get)(const void* slot);
  void (*set)(void* slot, int ordinal);
};

struct FieldInfo {
  std::string_view declaredName;
  std::string_view wireName;
  TypeRef type;
  void* (*access)(void* object);  // the field's slot inside a record object
};

// Header records carry two attributes that are no fields on the wire.
struct SoapHeader {
  bool MustUnderstand = false;
  std::string Actor;
};

struct RecordInfo {
  std::vector<FieldInfo> fields;  // declaration order, inherited fields first
  TypeRef base = nullptr;         // the record type this one extends, if any
  void* (*toBase)(void* object) = nullptr;
  void* (*create)() = nullptr;  // a new record at zero values
  void (*destroy)(void* object) = nullptr;
  void* (*slotGet)(const void* slot) = nullptr;         // the record a slot holds, or null
  void (*slotSet)(void* slot, void* object) = nullptr;  // hands the record to the slot
  // The most derived registered type of an object and the object seen as that type;
  // null for types nothing extends.
  std::pair<const TypeInfo*, const void*> (*dynamic)(const void* object) = nullptr;
  const SoapHeader* (*header)(const void* object) = nullptr;  // header records only
  std::size_t bytes = 0;                                      // what one record weighs

  [[nodiscard]] bool derivesFrom(const TypeInfo& other) const;
};

struct ListInfo {
  TypeRef item;
  std::size_t (*size)(const void* slot);
  void (*resize)(void* slot, std::size_t n);
  void* (*at)(void* slot, std::size_t i);
  void (*clear)(void* slot);
  std::size_t itemBytes = 0;  // what one item weighs in the list
};

struct TypeInfo {
  Kind kind;
  std::string_view xmlName;       // "unsignedShort", "TZELVarType", "TZELVariable"
  std::string_view xmlNamespace;  // XML Schema for simple types, "urn:UZELTypes" for the kernel's
  void* (*newSlot)();
  void (*deleteSlot)(void* slot);
  const EnumInfo* enumInfo = nullptr;
  const RecordInfo* recordInfo = nullptr;
  const ListInfo* listInfo = nullptr;
};

inline bool RecordInfo::derivesFrom(const TypeInfo& other) const {
  for (TypeRef b = base; b != nullptr; b = b().recordInfo->base)
    if (&b() == &other) return true;
  return false;
}

// Specialise for each enumeration: its registered name and enumerator names by ordinal.
template <class E>
struct EnumTraits;

template <class T>
const TypeInfo& typeOf();

namespace detail {

template <class T>
void* newSlot() {
  return new T();
}
template <class T>
void deleteSlot(void* p) {
  delete static_cast<T*>(p);
}

template <Kind K, class T>
const TypeInfo& simpleType(std::string_view xmlName) {
  static const TypeInfo info{K, xmlName, kXsdNamespace, &newSlot<T>, &deleteSlot<T>};
  return info;
}

template <class E>
const TypeInfo& enumType() {
  static const EnumInfo info{std::span<const std::string_view>(EnumTraits<E>::names),
                             [](const void* s) { return static_cast<int>(*static_cast<const E*>(s)); },
                             [](void* s, int v) { *static_cast<E*>(s) = static_cast<E>(v); }};
  static const TypeInfo type{Kind::Enum, EnumTraits<E>::name, kTypesNamespace, &newSlot<E>, &deleteSlot<E>, &info};
  return type;
}

template <class Item>
const TypeInfo& listType() {
  using V = std::vector<Item>;
  static const ListInfo info{&typeOf<Item>,
                             [](const void* s) { return static_cast<const V*>(s)->size(); },
                             [](void* s, std::size_t n) { static_cast<V*>(s)->resize(n); },
                             [](void* s, std::size_t i) -> void* { return &(*static_cast<V*>(s))[i]; },
                             [](void* s) { static_cast<V*>(s)->clear(); },
                             sizeof(Item)};
  static const TypeInfo type{Kind::List,  "Array",        "http://schemas.xmlsoap.org/soap/encoding/",
                             &newSlot<V>, &deleteSlot<V>, nullptr,
                             nullptr,     &info};
  return type;
}

template <class T>
struct IsUniquePtr : std::false_type {};
template <class T>
struct IsUniquePtr<std::unique_ptr<T>> : std::true_type {
  using Element = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
  using Element = T;
};

template <class C, class V>
V memberType(V C::*);

}  // namespace detail

template <class T>
const TypeInfo& typeOf() {
  using namespace detail;
  if constexpr (constexpr std::optional<std::size_t> row = simpleRowOfSlot<T>(); row.has_value())
    return simpleType<*kSimpleKinds[*row].kind, T>(kSimpleKinds[*row].xmlName);
  else if constexpr (std::is_same_v<T, Variant>)
    return simpleType<Kind::Variant, T>(kVariantXmlName);
  else if constexpr (std::is_enum_v<T>)
    return enumType<T>();
  else if constexpr (IsUniquePtr<T>::value)
    return IsUniquePtr<T>::Element::soapType();
  else if constexpr (IsVector<T>::value)
    return listType<typename IsVector<T>::Element>();
  else
    static_assert(sizeof(T) == 0, "no wire form for this type");
}

// A field of record T: field<&T::Member>("Member") or, renamed, field<&T::Name_>("Name_", "Name").
template <auto Member>
struct Field {
  std::string_view declaredName;
  std::string_view wireName;
};
template <auto Member>
constexpr Field<Member> field(std::string_view name) {
  return {name, name};
}
template <auto Member>
constexpr Field<Member> field(std::string_view declared, std::string_view wire) {
  return {declared, wire};
}

namespace detail {

template <class T, auto Member>
void* accessField(void* object) {
  return &(static_cast<T*>(object)->*Member);
}

template <class T, auto Member>
FieldInfo makeField(const Field<Member>& f) {
  using V = decltype(memberType(Member));
  return FieldInfo{f.declaredName, f.wireName, &typeOf<V>, &accessField<T, Member>};
}

template <class T, class Base>
void* upcast(void* object) {
  return static_cast<Base*>(static_cast<T*>(object));
}

template <class T>
RecordInfo makeRecordInfo() {
  using P = std::unique_ptr<T>;
  RecordInfo r;
  r.create = []() -> void* { return new T(); };
  r.bytes = sizeof(T);
  r.destroy = [](void* o) { delete static_cast<T*>(o); };
  r.slotGet = [](const void* s) -> void* { return static_cast<const P*>(s)->get(); };
  r.slotSet = [](void* s, void* o) { static_cast<P*>(s)->reset(static_cast<T*>(o)); };
  // A record that others extend tells the codec which type an object really has.
  if constexpr (requires(const T* o) { T::soapDynamic(o); })
    r.dynamic = [](const void* o) { return T::soapDynamic(static_cast<const T*>(o)); };
  if constexpr (std::is_base_of_v<SoapHeader, T>)
    r.header = [](const void* o) -> const SoapHeader* { return static_cast<const T*>(o); };
  return r;
}

// The one builder of record descriptions, built once per T. Base is the record type T extends
// (void: none); its fields come first in `fields`, listed again.
template <class T, class Base, auto... Members>
const TypeInfo& buildRecordType(std::string_view xmlName, std::string_view xmlNamespace,
                                const Field<Members>&... fields) {
  static const RecordInfo info = [&] {
    RecordInfo r = makeRecordInfo<T>();
    if constexpr (!std::is_void_v<Base>) {
      r.base = &Base::soapType;
      r.toBase = &upcast<T, Base>;
    }
    (r.fields.push_back(makeField<T>(fields)), ...);
    return r;
  }();
  static const TypeInfo type{
      Kind::Record, xmlName, xmlNamespace, &newSlot<std::unique_ptr<T>>, &deleteSlot<std::unique_ptr<T>>,
      nullptr,      &info};
  return type;
}

}  // namespace detail

// The description of record T. T::soapType() returns recordType<T>(...).
template <class T, auto... Members>
const TypeInfo& recordType(std::string_view xmlName, const Field<Members>&... fields) {
  return detail::buildRecordType<T, void>(xmlName, kTypesNamespace, fields...);
}

// Record T that extends Base: Base's fields come first and are listed again here.
template <class T, class Base, auto... Members>
const TypeInfo& derivedRecordType(std::string_view xmlName, const Field<Members>&... fields) {
  return detail::buildRecordType<T, Base>(xmlName, kTypesNamespace, fields...);
}

// A header record in its own namespace.
template <class T, auto... Members>
const TypeInfo& headerRecordType(std::string_view xmlName, std::string_view xmlNamespace,
                                 const Field<Members>&... fields) {
  return detail::buildRecordType<T, void>(xmlName, xmlNamespace, fields...);
}

// Owns one slot of a type known only at run time (the generic caller, the simulator).
class AnyValue {
 public:
  explicit AnyValue(const TypeInfo& type) : type_(&type), slot_(type.newSlot()) {}
  AnyValue(AnyValue&& o) noexcept : type_(o.type_), slot_(o.slot_) { o.slot_ = nullptr; }
  AnyValue& operator=(AnyValue&& o) noexcept {
    std::swap(type_, o.type_);
    std::swap(slot_, o.slot_);
    return *this;
  }
  AnyValue(const AnyValue&) = delete;
  AnyValue& operator=(const AnyValue&) = delete;
  ~AnyValue() {
    if (slot_ != nullptr) type_->deleteSlot(slot_);
  }
  [[nodiscard]] const TypeInfo& type() const noexcept { return *type_; }
  [[nodiscard]] void* slot() const noexcept { return slot_; }

 private:
  const TypeInfo* type_;
  void* slot_;
};

}  // namespace zel
