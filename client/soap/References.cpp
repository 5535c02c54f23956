/*
 * Tracks the ids by which parts of a response refer to one another, and fills in the copies that
 * repeated references need. intern turns each id text into an index into entries_, and locators,
 * chains, pending references and copies are linked by index too, so the vectors can grow without
 * breaking links. References wait in a list per id, and an element's entry records whether it was
 * read or kept as a recording. copyAll comes last: it copies from the read locators, so the
 * elements concerned must have been marked read.
 */
#include "References.h"

#include "client/base/Errors.h"
#include "client/types/ValueCopy.h"

namespace zel {
namespace {

// "1".."9999999" without leading zeros as a number; 0 for anything else.
std::size_t smallNumber(std::string_view s) {
  // Leading zeros are refused because "07" and "7" are different ids and would share one place in
  // the table. Seven digits cannot overflow n.
  if (s.empty() || s.size() > 7 || s[0] == '0') return 0;
  std::size_t n = 0;
  for (const char c : s) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + static_cast<std::size_t>(c - '0');
  }
  return n;
}

}  // namespace

References::Id References::intern(std::string_view id) {
  Id found;
  if (known(id, found)) return found;
  const Id next = static_cast<Id>(entries_.size());
  entries_.emplace_back().name.assign(id);
  nameBytes_ += id.size();
  // The table by number grows with the ids there are, not with the number an id names: a
  // number far beyond them goes with the other names.
  if (const std::size_t n = smallNumber(id); n != 0 && n < kDirectIds + 2 * entries_.size()) {
    // At least doubling keeps the cost of growth low: a table of 8 grows to 16 for n = 8, and to
    // 21 for n = 20.
    if (n >= numbered_.size()) numbered_.resize(std::max(n + 1, numbered_.size() * 2));
    // Stored plus one, so that 0 can mean an empty place; the first entry, index 0, is stored as
    // 1.
    numbered_[n] = next + 1;
  } else {
    // Remembers that some small number lives among the names, which known() must then search for
    // numbers as well.
    spilled_ = spilled_ || n != 0;
    others_.emplace(std::string(id), next);
    nameBytes_ += id.size() + 4 * sizeof(void*);
  }
  return next;
}

bool References::known(std::string_view id, Id& out) const {
  if (const std::size_t n = smallNumber(id); n != 0) {
    if (n < numbered_.size() && numbered_[n] != 0) {
      out = numbered_[n] - 1;
      return true;
    }
    // An empty place proves the id unknown only while no number has spilled. One that spilled
    // earlier stays in others_ even after the table has grown past it.
    if (!spilled_) return false;
  }
  const auto it = others_.find(std::string(id));
  if (it == others_.end()) return false;
  out = it->second;
  return true;
}

std::size_t References::bytes() const noexcept {
  return nameBytes_ + entries_.capacity() * sizeof(Entry) + numbered_.capacity() * sizeof(Id) +
         locators_.capacity() * sizeof(SlotLocator) + links_.capacity() * sizeof(Link) +
         pendings_.capacity() * sizeof(Pending) + copies_.capacity() * sizeof(Copy);
}

std::int32_t References::locate(const SlotLocator& locator) {
  locators_.push_back(locator);
  return static_cast<std::int32_t>(locators_.size() - 1);
}

// The address is worked out afresh on each call, through the enclosing lists, so it holds even if
// a list has moved its items since the locator was made.
void* References::slotAt(std::int32_t locator) const {
  const SlotLocator& l = locators_[static_cast<std::size_t>(locator)];
  if (l.list == nullptr) return l.slot;
  return l.list->at(slotAt(l.parent), l.index);
}

// Each link points to the one enclosing it, and -1 ends the chain. Elements nested in the same
// parent share its links, so the returned index serves as parent for what lies inside.
std::int32_t References::chain(Id id, std::int32_t parent) {
  links_.push_back({id, parent});
  return static_cast<std::int32_t>(links_.size() - 1);
}

bool References::inChain(Id id, std::int32_t chain) const {
  for (std::int32_t c = chain; c >= 0; c = links_[static_cast<std::size_t>(c)].parent)
    if (links_[static_cast<std::size_t>(c)].id == id) return true;
  return false;
}

void References::await(const Pending& pending) {
  const auto index = static_cast<std::int32_t>(pendings_.size());
  pendings_.push_back(pending);
  // The caller's next is overwritten, since the new reference is the end of its id's list.
  pendings_.back().next = -1;
  Entry& e = entries_[pending.id];
  if (e.lastPending >= 0)
    pendings_[static_cast<std::size_t>(e.lastPending)].next = index;
  else
    e.firstPending = index;
  e.lastPending = index;
}

// Returns copies, so calling await() while going through them does no harm.
std::vector<References::Pending> References::waiting(Id id) const {
  std::vector<Pending> out;
  for (std::int32_t p = entries_[id].firstPending; p >= 0; p = pendings_[static_cast<std::size_t>(p)].next)
    out.push_back(pendings_[static_cast<std::size_t>(p)]);
  return out;
}

bool References::waitsOnce(Id id) const {
  const Entry& e = entries_[id];
  return e.firstPending >= 0 && e.firstPending == e.lastPending;
}

// The id must have a waiting reference, as firstPending is -1 otherwise. The result is valid until
// the next await().
const References::Pending& References::firstWaiting(Id id) const {
  return pendings_[static_cast<std::size_t>(entries_[id].firstPending)];
}

void References::markRead(Id id, std::int32_t locator, const TypeInfo& type) {
  Entry& e = entries_[id];
  e.state = State::Read;
  e.readLocator = locator;
  e.readType = &type;
}

void References::keep(Id id, std::unique_ptr<XmlRecording> recording) {
  Entry& e = entries_[id];
  e.state = State::Recorded;
  e.recording = std::move(recording);
}

void References::copyLater(Id id, std::int32_t locator, const TypeInfo& type, std::int32_t chain) {
  copies_.push_back({id, locator, &type, chain});
}

const References::Pending* References::firstUnresolved() const {
  for (const Pending& p : pendings_)
    if (entries_[p.id].state == State::Awaited) return &p;
  return nullptr;
}

void References::copyAll(const std::function<void(std::size_t values, std::size_t bytes)>& count) {
  if (copies_.empty()) return;  // the usual answer: each element referred to once
  // A copy's target lies inside every element on its chain. An element is copied once no copy
  // into it is left; either may have been met first in the response.
  const auto eachOnChain = [&](std::int32_t chain, auto&& visit) {
    for (std::int32_t c = chain; c >= 0; c = links_[static_cast<std::size_t>(c)].parent)
      visit(links_[static_cast<std::size_t>(c)].id);
  };
  // inside[x] counts the copies still to be made into element x. If A holds a reference to B and
  // is itself copied elsewhere, inside[A] is 1 and inside[B] is 0: B is copied first, which brings
  // inside[A] to 0 and lets A be copied with B's content in it.
  std::vector<std::size_t> inside(entries_.size(), 0);
  std::vector<std::int32_t> firstCopy(entries_.size(), -1);  // the copies of each element, linked
  std::vector<std::int32_t> nextCopy(copies_.size(), -1);
  // Runs backwards because each copy is put at the front of its list, which leaves the lists in
  // the order the copies were queued.
  for (std::size_t i = copies_.size(); i-- > 0;) {
    const Copy& c = copies_[i];
    eachOnChain(c.chain, [&](Id outer) { ++inside[outer]; });
    nextCopy[i] = firstCopy[c.id];
    firstCopy[c.id] = static_cast<std::int32_t>(i);
  }
  std::vector<Id> ready;
  for (Id id = 0; id < entries_.size(); ++id)
    if (firstCopy[id] >= 0 && inside[id] == 0) ready.push_back(id);
  std::size_t made = 0;
  while (!ready.empty()) {
    const Id id = ready.back();
    ready.pop_back();
    const Entry& e = entries_[id];
    for (std::int32_t i = firstCopy[id]; i >= 0; i = nextCopy[static_cast<std::size_t>(i)]) {
      const Copy& c = copies_[static_cast<std::size_t>(i)];
      // Both slots are handled as c.type below, so the element must have been read as that very
      // type.
      if (e.readType != c.type)
        throw ResponseError("The response refers to \"#" + e.name + "\" as values of two different types");
      copyValue(*c.type, slotAt(e.readLocator), slotAt(c.locator), count);
      ++made;
      eachOnChain(c.chain, [&](Id outer) {
        // The count reaches 0 once, so an element is queued once; those that started at 0 were
        // queued above.
        if (--inside[outer] == 0 && firstCopy[outer] >= 0) ready.push_back(outer);
      });
    }
  }
  // Elements that hold each other keep their counts above 0 and never become ready, so their
  // copies are missing from made.
  if (made == copies_.size()) return;
  // Copies left wait on each other: elements that hold one another.
  for (Id id = 0; id < entries_.size(); ++id)
    if (firstCopy[id] >= 0 && inside[id] != 0)
      throw ResponseError("The response holds a cyclic reference \"#" + entries_[id].name + "\"");
}

}  // namespace zel
