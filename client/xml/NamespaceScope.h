// The namespace declarations in scope at the element being read. Elements declare namespaces
// rarely (the envelope, the Body, an operation element), so the scope is a short stack that a
// lookup walks from the top.
#pragma once

#include "XmlTokenizer.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

class NamespaceScope {
 public:
  // What one element declares; the matching leave() takes it back.
  void enter(std::span<const XmlAttribute> attributes);
  void leave();
  // A scope of its own, seeing only the declarations given (a recorded element read again
  // elsewhere sees the namespaces of its own place); leave() ends it.
  void enterIsolated(std::span<const std::pair<std::string, std::string>> declarations);

  // The namespace a prefix stands for (empty prefix: the default namespace); empty when the
  // prefix is not declared.
  [[nodiscard]] std::string_view resolve(std::string_view prefix) const;
  // Every declaration in scope, innermost last, for a recording.
  [[nodiscard]] std::vector<std::pair<std::string, std::string>> snapshot() const;

 private:
  struct Declaration {
    std::string prefix;
    std::string ns;
  };
  struct Level {
    std::size_t firstDeclaration;
    std::size_t depth;  // of the element that declares
    bool isolated;
  };
  std::vector<Declaration> declarations_;
  std::vector<Level> levels_;  // only for elements that declare something, and isolated scopes
  std::size_t depth_ = 0;      // elements open
  std::size_t floor_ = 0;      // declarations below this are hidden by an isolated scope
};

}  // namespace zel
