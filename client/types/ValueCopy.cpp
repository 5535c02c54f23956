#include "ValueCopy.h"

#include "SimpleKinds.h"

namespace zel {
namespace {

void copyFields(const TypeInfo& type, const void* from, void* to, const std::function<void()>& count) {
  for (const FieldInfo& f : type.recordInfo->fields)
    // access only computes the field's address; the source is not changed.
    copyValue(f.type(), f.access(const_cast<void*>(from)), f.access(to), count);
}

}  // namespace

void copyValue(const TypeInfo& type, const void* from, void* to, const std::function<void()>& count) {
  switch (type.kind) {
    case Kind::Record: {
      const RecordInfo& info = *type.recordInfo;
      const void* object = info.slotGet(from);
      if (object == nullptr) {
        info.slotSet(to, nullptr);
        return;
      }
      count();
      const TypeInfo* actual = &type;
      const void* source = object;
      if (info.dynamic != nullptr) {
        const auto [dynamicType, dynamicObject] = info.dynamic(object);
        actual = dynamicType;
        source = dynamicObject;
      }
      void* copy = actual->recordInfo->create();
      void* asDeclared = copy;
      for (const TypeInfo* step = actual; step != &type; step = &step->recordInfo->base())
        asDeclared = step->recordInfo->toBase(asDeclared);
      info.slotSet(to, asDeclared);  // owned by the slot from here on
      copyFields(*actual, source, copy, count);
      return;
    }
    case Kind::List: {
      const ListInfo& list = *type.listInfo;
      const std::size_t n = list.size(from);
      list.resize(to, n);
      for (std::size_t i = 0; i < n; ++i) {
        count();
        copyValue(list.item(), list.at(const_cast<void*>(from), i), list.at(to, i), count);
      }
      return;
    }
    case Kind::Variant:
      count();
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
        *static_cast<Slot*>(to) = *static_cast<const Slot*>(from);
      });
      return;
  }
}

}  // namespace zel
