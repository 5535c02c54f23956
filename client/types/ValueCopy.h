// A deep copy of a value by its type's description: what a second reference to an element
// already read receives.
#pragma once

#include "TypeInfo.h"

#include <cstddef>
#include <functional>

namespace zel {

// What a copy is about to make: values (records, list items and variants) and the bytes they
// weigh. Called before they are made, so that throwing stops the copy.
using CopyCount = std::function<void(std::size_t values, std::size_t bytes)>;

// Copies the value in slot `from` into slot `to` (both of `type`). A record is copied as its
// most derived type.
void copyValue(const TypeInfo& type, const void* from, void* to, const CopyCount& count);

}  // namespace zel
