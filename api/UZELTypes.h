// Types that several service units declare and that are one type on the wire.
#pragma once

#include "client/TypeInfo.h"

#include <cstdint>
#include <string>
#include <vector>

using TStringArray = std::vector<std::string>;
