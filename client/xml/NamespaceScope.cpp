/*
 * Tracks which namespace each prefix means while elements open and close. Declarations lie on one
 * stack; enter and enterIsolated note its height in a Level before adding to it, and leave cuts
 * back to that height, so each enter needs its own leave in reverse order. resolve walks the stack
 * while it is short and uses the hash index once it is longer. Each change raises generation_,
 * which tells snapshot when its shared copy is out of date.
 */
#include "NamespaceScope.h"

namespace zel {
namespace {

// "xmlns" declares the default namespace, "xmlns:p" the prefix p; other names declare nothing.
bool declaration(std::string_view name, std::string_view& prefix) {
  if (!name.starts_with("xmlns")) return false;
  if (name.size() == 5) {
    prefix = {};
    return true;
  }
  // The name is longer than five here, so a character follows "xmlns"; without a colon it is an
  // ordinary name such as "xmlnsfoo".
  if (name[5] != ':') return false;
  prefix = name.substr(6);
  return true;
}

}  // namespace

// Keeps indexed_ true exactly while more than kWalked declarations exist. The 17th builds the
// index for all of them, oldest first; later ones add just themselves.
void NamespaceScope::declare(std::string_view prefix, std::string_view ns) {
  ++generation_;
  declarations_.push_back({std::string(prefix), std::string(ns), -1});
  if (indexed_)
    index(declarations_.size() - 1);
  else if (declarations_.size() > kWalked)
    for (std::size_t i = 0; i < declarations_.size(); ++i) index(i);
  indexed_ = declarations_.size() > kWalked;
}

// Must run in ascending order, so that the entry found is the next outer one. With p declared at 2
// and again at 9, innermost_ holds 9 and declaration 9 remembers 2.
void NamespaceScope::index(std::size_t i) {
  Declaration& d = declarations_[i];
  auto [it, added] = innermost_.try_emplace(d.prefix, static_cast<std::int64_t>(i));
  d.hidden = added ? -1 : it->second;
  it->second = static_cast<std::int64_t>(i);
}

// Pops the newest first, so each index entry met points at the declaration being removed and can
// fall back to the one it hid.
void NamespaceScope::undeclareTo(std::size_t size) {
  ++generation_;
  // What remains will be walked, so the index is dropped whole. Old hidden values do no harm, as
  // index() sets them anew.
  if (size <= kWalked) {
    innermost_.clear();
    indexed_ = false;
  }
  while (declarations_.size() > size) {
    const Declaration& d = declarations_.back();
    if (indexed_) {
      const auto it = innermost_.find(std::string_view(d.prefix));
      if (d.hidden < 0)
        innermost_.erase(it);
      else
        it->second = d.hidden;
    }
    declarations_.pop_back();
  }
}

void NamespaceScope::enter(std::span<const XmlAttribute> attributes) {
  ++depth_;
  bool opened = false;
  for (const XmlAttribute& a : attributes) {
    std::string_view prefix;
    if (a.name.size() < 5 || a.name[0] != 'x' || !declaration(a.name, prefix)) continue;
    if (!opened) {
      // Noted before the first declare, so the size is the height to return to. Elements without
      // declarations add no level; depth_ alone counts them.
      levels_.push_back({declarations_.size(), depth_, false});
      opened = true;
    }
    declare(prefix, a.value);
  }
}

void NamespaceScope::enterIsolated(std::span<const std::pair<std::string, std::string>> declarations) {
  ++depth_;
  levels_.push_back({declarations_.size(), depth_, true});
  floor_ = declarations_.size();
  // An empty list calls no declare, yet the lower floor changes what is visible, so the generation
  // must move here.
  ++generation_;
  for (const auto& [prefix, ns] : declarations) declare(prefix, ns);
}

void NamespaceScope::leave() {
  if (depth_ == 0) return;
  // The top level may belong to an outer element; only an equal depth means this one declared
  // something.
  if (!levels_.empty() && levels_.back().depth == depth_) {
    const Level level = levels_.back();
    levels_.pop_back();
    undeclareTo(level.firstDeclaration);
    if (level.isolated) {
      // Isolated scopes can nest: the floor returns to that of the nearest one still open, or to
      // 0.
      floor_ = 0;
      for (auto it = levels_.rbegin(); it != levels_.rend(); ++it)
        if (it->isolated) {
          floor_ = it->firstDeclaration;
          break;
        }
    }
  }
  --depth_;
}

// The view points into declarations_, so it should not be kept past the next enter or leave.
std::string_view NamespaceScope::resolve(std::string_view prefix) const {
  // A few declarations (a SOAP message's usual scope) are quicker walked than hashed.
  if (!indexed_) {
    for (std::size_t i = declarations_.size(); i > floor_; --i)
      if (declarations_[i - 1].prefix == prefix) return declarations_[i - 1].ns;
    return {};
  }
  // The innermost declaration of the prefix; below an isolated scope's floor it is not seen,
  // and neither is any it hides.
  const auto it = innermost_.find(prefix);
  if (it == innermost_.end() || static_cast<std::size_t>(it->second) < floor_) return {};
  return declarations_[static_cast<std::size_t>(it->second)].ns;
}

std::shared_ptr<const NamespaceScope::Declarations> NamespaceScope::snapshot(bool* made) const {
  if (made != nullptr) *made = false;
  // A recording may still hold the old copy, so a change makes a new one and never alters it.
  if (snapshot_ && snapshotGeneration_ == generation_) return snapshot_;
  auto out = std::make_shared<Declarations>();
  out->reserve(declarations_.size() - floor_);
  for (std::size_t i = floor_; i < declarations_.size(); ++i)
    out->emplace_back(declarations_[i].prefix, declarations_[i].ns);
  snapshot_ = std::move(out);
  snapshotGeneration_ = generation_;
  if (made != nullptr) *made = true;
  return snapshot_;
}

std::size_t NamespaceScope::bytesOf(const Declarations& declarations) noexcept {
  std::size_t bytes = sizeof(Declarations);
  for (const auto& [prefix, ns] : declarations) bytes += sizeof(prefix) + sizeof(ns) + prefix.size() + ns.size();
  return bytes;
}

}  // namespace zel
