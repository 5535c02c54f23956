// What the reader knows of the ids in a response while it arrives: which references wait for
// an element not come yet, which elements were read into a slot, which were kept to be read
// again, and where each waiting slot is. SOAP encoding puts a referenced element anywhere
// among the Body's (or the Envelope's) children, usually after the references to it.
#pragma once

#include "client/types/TypeInfo.h"
#include "client/xml/XmlRecording.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zel {

// Where a slot is, found again later: a slot that stays put, or item `index` of the list
// whose own place is `parent`. A list item's slot moves while its list grows.
struct SlotLocator {
  void* slot = nullptr;
  const ListInfo* list = nullptr;
  std::int32_t parent = -1;
  std::size_t index = 0;
};

class References {
 public:
  using Id = std::uint32_t;
  enum class State : std::uint8_t { Awaited, Read, Recorded };

  // A reference that waits for its element.
  struct Pending {
    Id id;
    std::int32_t locator;
    const TypeInfo* type;
    int depth;
    bool inPlace;
    std::int32_t chain;  // the references being read where it was met
    std::int32_t next = -1;
  };

  // The id an href or id attribute names ("1" for "#1").
  Id intern(std::string_view id);
  // The id, when some reference or element named it already.
  [[nodiscard]] bool known(std::string_view id, Id& out) const;
  [[nodiscard]] State state(Id id) const { return entries_[id].state; }
  [[nodiscard]] const std::string& name(Id id) const { return entries_[id].name; }

  std::int32_t locate(const SlotLocator& locator);
  [[nodiscard]] void* slotAt(std::int32_t locator) const;

  // The chain of references being read: a reference met inside its own element is a cycle.
  std::int32_t chain(Id id, std::int32_t parent);
  [[nodiscard]] bool inChain(Id id, std::int32_t chain) const;

  void await(const Pending& pending);
  // The references waiting for an id, in the order they were met.
  [[nodiscard]] std::vector<Pending> waiting(Id id) const;
  // How many wait (1 is the usual: an element referred to once), and the first of them.
  [[nodiscard]] bool waitsOnce(Id id) const;
  [[nodiscard]] const Pending& firstWaiting(Id id) const;
  void markRead(Id id, std::int32_t locator, const TypeInfo& type);
  void keep(Id id, std::unique_ptr<XmlRecording> recording);
  [[nodiscard]] const XmlRecording* recording(Id id) const { return entries_[id].recording.get(); }

  // A reference to an element read earlier into one slot: its value is copied there when the
  // whole response has been read (the element may still wait for references of its own).
  // chain: the references being read where it was met, which hold the slot.
  void copyLater(Id id, std::int32_t locator, const TypeInfo& type, std::int32_t chain);

  // What the table weighs, the recordings it keeps apart.
  [[nodiscard]] std::size_t bytes() const noexcept;

  // The first reference still waiting, in the order they were met; null when none.
  [[nodiscard]] const Pending* firstUnresolved() const;
  // Carries out the copies, each once every copy into a slot inside its element is made (a
  // reference cycle through copies fails). count is told the values and bytes of each copy
  // before it is made.
  void copyAll(const std::function<void(std::size_t values, std::size_t bytes)>& count);

 private:
  struct Entry {
    std::string name;
    State state = State::Awaited;
    std::int32_t firstPending = -1;
    std::int32_t lastPending = -1;
    std::int32_t readLocator = -1;
    const TypeInfo* readType = nullptr;
    std::unique_ptr<XmlRecording> recording;
  };
  struct Link {
    Id id;
    std::int32_t parent;
  };
  struct Copy {
    Id id;
    std::int32_t locator;
    const TypeInfo* type;
    std::int32_t chain;
  };

  std::vector<Entry> entries_;
  static constexpr std::size_t kDirectIds = 4096;  // numbers below this + twice the ids: by number
  std::vector<Id> numbered_;                       // "1".."9999999" by number (0: not yet interned, else id + 1)
  std::unordered_map<std::string, Id> others_;     // other names, and numbers far beyond the ids
  bool spilled_ = false;                           // a number is among the other names
  std::size_t nameBytes_ = 0;
  std::vector<SlotLocator> locators_;
  std::vector<Link> links_;
  std::vector<Pending> pendings_;
  std::vector<Copy> copies_;
};

}  // namespace zel
