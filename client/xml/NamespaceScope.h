// The namespace declarations in scope at the element being read. A prefix is found in constant
// time however many declarations are in scope: a few are walked; beyond them each prefix names
// its innermost declaration, and each declaration the one it hides.
#pragma once

#include "XmlTokenizer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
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

  using Declarations = std::vector<std::pair<std::string, std::string>>;

  // The namespace a prefix stands for (empty prefix: the default namespace); empty when the
  // prefix is not declared.
  [[nodiscard]] std::string_view resolve(std::string_view prefix) const;
  // Every declaration in scope, innermost last, for a recording: shared by every recording
  // made while the scope stays the same. made is set when this call made it.
  [[nodiscard]] std::shared_ptr<const Declarations> snapshot(bool* made = nullptr) const;
  // What a snapshot weighs.
  [[nodiscard]] static std::size_t bytesOf(const Declarations& declarations) noexcept;
  // How many declarations are in scope (hidden ones included), and how many the innermost
  // element made.
  [[nodiscard]] std::size_t declarations() const noexcept { return declarations_.size(); }
  // Changes whenever a declaration comes or goes: a prefix found bound stays bound until then.
  [[nodiscard]] std::uint64_t generation() const noexcept { return generation_; }

 private:
  struct Declaration {
    std::string prefix;
    std::string ns;
    std::int64_t hidden;  // the declaration of the same prefix it hides, or -1
  };
  struct Level {
    std::size_t firstDeclaration;
    std::size_t depth;  // of the element that declares
    bool isolated;
  };
  struct PrefixHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  static constexpr std::size_t kWalked = 16;
  void declare(std::string_view prefix, std::string_view ns);
  void index(std::size_t i);
  void undeclareTo(std::size_t size);

  std::vector<Declaration> declarations_;
  // Kept only while there are more declarations than are quickly walked.
  std::unordered_map<std::string, std::int64_t, PrefixHash, std::equal_to<>> innermost_;
  bool indexed_ = false;
  std::vector<Level> levels_;  // only for elements that declare something, and isolated scopes
  std::size_t depth_ = 0;      // elements open
  std::size_t floor_ = 0;      // declarations below this are hidden by an isolated scope
  std::uint64_t generation_ = 0;
  mutable std::shared_ptr<const Declarations> snapshot_;
  mutable std::uint64_t snapshotGeneration_ = 0;
};

}  // namespace zel
