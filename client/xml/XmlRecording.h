// One element and its content kept as the tokenizer reported them, to be read later: an
// element with an id that arrives before anything refers to it, an element referred to more
// than once, and the few parts of a response a message quotes. Kept compact: one string of
// events and the namespace declarations in scope where the element stood.
#pragma once

#include "NamespaceScope.h"
#include "XmlTokenizer.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zel {

class XmlRecording {
 public:
  // Starts with the element whose start was just reported; scope is the one in force at that
  // element, its own declarations entered.
  XmlRecording(std::string_view qname, std::span<const XmlAttribute> attributes, const NamespaceScope& scope);

  void startElement(std::string_view qname, std::span<const XmlAttribute> attributes);
  void text(std::string_view text, XmlTextKind kind);
  // True when the recorded element itself has ended.
  bool endElement();
  [[nodiscard]] bool complete() const noexcept { return open_ == 0; }

  // Reports the recorded element (or the one starting at `from`, an offset replay gave) to the
  // handler, with the namespace scope set to that of its place meanwhile.
  void replay(XmlHandler& handler, NamespaceScope& scope, std::size_t from = 0) const;
  // The element's children, each as its offset for replay and its name.
  [[nodiscard]] std::vector<std::pair<std::size_t, std::string_view>> children() const;
  // The element as XML text, a document of its own (namespace declarations it relies on are
  // not added).
  [[nodiscard]] std::string toXml() const;
  [[nodiscard]] std::size_t bytes() const noexcept { return events_.size(); }
  // The recorded element's name, as written.
  [[nodiscard]] std::string_view name() const noexcept { return name_; }

 private:
  std::string name_;
  std::string events_;
  std::vector<std::pair<std::string, std::string>> namespaces_;
  std::size_t open_ = 0;
};

}  // namespace zel
