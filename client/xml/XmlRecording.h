// One element and its content kept as the tokenizer reported them, to be read later: an
// element with an id that arrives before anything refers to it, an element referred to more
// than once, and the few parts of a response a message quotes. Kept compact: one string of
// events with lengths of a byte or two, and the namespace declarations in scope where the
// element stood, shared with the other recordings made in the same scope.
#pragma once

#include "NamespaceScope.h"
#include "XmlTokenizer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zel {

class XmlRecording {
 public:
  // Starts with the element whose start was just reported; the scope is the one in force at that
  // element, its own declarations entered.
  XmlRecording(std::string_view qname, std::span<const XmlAttribute> attributes,
               std::shared_ptr<const NamespaceScope::Declarations> namespaces);
  XmlRecording(std::string_view qname, std::span<const XmlAttribute> attributes, const NamespaceScope& scope)
      : XmlRecording(qname, attributes, scope.snapshot()) {}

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
  // The element (or the one at `from`) as XML text, a document of its own (namespace
  // declarations it relies on are not added; text of white space alone is left out). Past
  // maxBytes it is cut, and says so.
  [[nodiscard]] std::string toXml(std::size_t from = 0, std::size_t maxBytes = SIZE_MAX) const;
  // The first text directly in the element at `at` that is not white space alone; empty if none.
  [[nodiscard]] std::string_view textAt(std::size_t at) const;
  // What the recording weighs, its namespace declarations apart (they are shared).
  [[nodiscard]] std::size_t bytes() const noexcept { return sizeof(*this) + events_.capacity(); }
  // The recorded element's name, as written.
  [[nodiscard]] std::string_view name() const noexcept { return {events_.data() + nameAt_, nameSize_}; }

 private:
  std::string events_;
  std::shared_ptr<const NamespaceScope::Declarations> namespaces_;
  std::uint32_t nameAt_ = 0;  // the name within the first event
  std::uint32_t nameSize_ = 0;
  std::size_t open_ = 0;
};

}  // namespace zel
