// Where the body of the answer that ends an exchange goes as it arrives, when it is one to read
// (a success, or a 500 that may carry a fault, in a content type that may be XML).
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace zel {

struct BodySink {
  std::function<void(std::size_t)> announced;  // the body's length, when the head gives it
  std::function<void(std::string_view)> piece;
};

}  // namespace zel
