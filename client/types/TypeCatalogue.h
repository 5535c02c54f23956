// The types a reader may meet beyond those a table entry declares: records derived from a
// declared one (named by an xsi:type attribute) and header records. The runtime knows no
// kernel; whoever binds a proxy to a set of services hands their catalogue in.
#pragma once

#include "TypeInfo.h"

#include <span>
#include <string_view>

namespace zel {

struct TypeCatalogue {
  std::span<const TypeRef> types;    // records and enumerations; the first registration of a name wins
  std::span<const TypeRef> headers;  // header records

  // The first type of that namespace and name; null when the catalogue has none.
  [[nodiscard]] const TypeInfo* find(std::string_view nameSpace, std::string_view name) const noexcept {
    for (const TypeRef t : types)
      if (t().xmlName == name && t().xmlNamespace == nameSpace) return &t();
    return nullptr;
  }
};

}  // namespace zel
