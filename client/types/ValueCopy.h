// A deep copy of a value by its type's description: what a second reference to an element
// already read receives.
#pragma once

#include "TypeInfo.h"

#include <functional>

namespace zel {

// Copies the value in slot `from` into slot `to` (both of `type`); count is called once per
// record, list item and variant copied. A record is copied as its most derived type.
void copyValue(const TypeInfo& type, const void* from, void* to, const std::function<void()>& count);

}  // namespace zel
