// Bounds on the shape of the XML a peer sends, whatever its elements mean (ignored ones and
// ones kept for later included): what one element, its names and its nesting may cost. An
// answer beyond one fails cleanly with an error that names it.
#pragma once

#include <cstddef>

namespace zel {

struct XmlLimits {
  std::size_t maxDepth = 1'000;                // elements open at once
  std::size_t maxAttributes = 256;             // on one element, namespace declarations included
  std::size_t maxDeclarations = 64;            // namespace declarations on one element
  std::size_t maxDeclarationsInScope = 1'024;  // namespace declarations in scope at once
  std::size_t maxNameBytes = 1'024;            // the name of an element or an attribute
  std::size_t maxTokenBytes = 128u << 20;      // a piece of markup or a run of text (a long string), held whole
};

}  // namespace zel
