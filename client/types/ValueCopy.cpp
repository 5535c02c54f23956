/*
 * Deep-copies a slot of a type known only at run time, reporting objects and bytes to count along
 * the way. copyValue chooses by kind; records go through copyFields, which calls copyValue again
 * for each field, and lists do the same for each item. A record is copied as its most derived
 * registered type, so fields the declared type lacks survive.
 */
#include "ValueCopy.h"

#include "SimpleKinds.h"

namespace zel {
namespace {

// What a variant weighs, what it holds included.
std::size_t variantBytes(const Variant& v) {
  std::size_t bytes = sizeof(Variant);
  if (const auto* s = v.get<std::string>()) bytes += s->size();
  if (const auto* b = v.get<Variant::Bytes>()) bytes += b->size();
  // Each item adds its own sizeof(Variant): an array holding just the string "abc" weighs 2 *
  // sizeof(Variant) + 3.
  if (const auto* a = v.get<Variant::Array>())
    for (const Variant& item : *a) bytes += variantBytes(item);
  return bytes;
}

void copyFields(const TypeInfo& type, const void* from, void* to, const CopyCount& count) {
  for (const FieldInfo& f : type.recordInfo->fields)
    // access only computes the field's address; the source is not changed.
    copyValue(f.type(), f.access(const_cast<void*>(from)), f.access(to), count);
}

}  // namespace

void copyValue(const TypeInfo& type, const void* from, void* to, const CopyCount& count) {
  switch (type.kind) {
    case Kind::Record: {
      const RecordInfo& info = *type.recordInfo;
      const void* object = info.slotGet(from);
      if (object == nullptr) {
        info.slotSet(to, nullptr);
        return;
      }
      const TypeInfo* actual = &type;
      const void* source = object;
      if (info.dynamic != nullptr) {
        const auto [dynamicType, dynamicObject] = info.dynamic(object);
        actual = dynamicType;
        source = dynamicObject;
      }
      count(1, actual->recordInfo->bytes);
      void* copy = actual->recordInfo->create();
      void* asDeclared = copy;
      // Casts one base at a time, since a base part may lie at another address than the whole
      // object. The declared type must be in the actual type's base chain, or the walk runs past
      // its end.
      for (const TypeInfo* step = actual; step != &type; step = &step->recordInfo->base())
        asDeclared = step->recordInfo->toBase(asDeclared);
      // Done before the fields are copied, so an exception there leaves no orphaned record.
      info.slotSet(to, asDeclared);  // owned by the slot from here on
      copyFields(*actual, source, copy, count);
      return;
    }
    case Kind::List: {
      const ListInfo& list = *type.listInfo;
      const std::size_t n = list.size(from);
      // Reported before the resize, so a count that throws stops the copy before the list grows.
      count(n, n * list.itemBytes);
      list.resize(to, n);
      for (std::size_t i = 0; i < n; ++i) {
        copyValue(list.item(), list.at(const_cast<void*>(from), i), list.at(to, i), count);
      }
      return;
    }
    case Kind::Variant:
      count(1, variantBytes(*static_cast<const Variant*>(from)));
      *static_cast<Variant*>(to) = *static_cast<const Variant*>(from);
      return;
    case Kind::DateTime:
      *static_cast<std::optional<DateTime>*>(to) = *static_cast<const std::optional<DateTime>*>(from);
      return;
    case Kind::Enum:
      type.enumInfo->set(to, type.enumInfo->get(from));
      return;
    default:
      withSimpleValue(type.kind, [&]<class V>() {
        using Slot = typename SimpleSlot<V>::Type;
        // Adds only the characters, with no object: the string's fixed size is already in its
        // record's or list item's bytes.
        if constexpr (std::is_same_v<V, std::string>) count(0, static_cast<const std::string*>(from)->size());
        *static_cast<Slot*>(to) = *static_cast<const Slot*>(from);
      });
      return;
  }
}

}  // namespace zel
