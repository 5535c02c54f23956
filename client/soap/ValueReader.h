// Reads values into the slots a type describes, from elements as they arrive: a record's
// fields, a list's items, a variant, a simple value's text. Each element's content goes to the
// innermost value being read; a reference waits for its element (References) or reads one
// kept earlier.
#pragma once

#include "CallSlots.h"
#include "References.h"
#include "client/types/TypeCatalogue.h"
#include "client/types/TypeInfo.h"
#include "client/xml/NamespaceScope.h"
#include "client/xml/XmlTokenizer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

// How many values a response may make the reader create (the limit, and no more than the
// response's size can honestly hold) and how many bytes they may weigh: a multiple of the
// bytes read so far, not of a length the peer announced, so that memory follows what it sent.
class ValueBudget {
 public:
  explicit ValueBudget(const ReadLimits& limits, std::size_t expectedBytes = 0)
      : maxValues_(limits.maxValues),
        bytesPerBodyByte_(limits.bytesPerBodyByte),
        extraBytes_(limits.extraBytes),
        expectedBytes_(expectedBytes),
        byteLimit_(limitFor(0)) {}
  void expect(std::size_t bytes) noexcept { expectedBytes_ = bytes; }
  void bytesSeen(std::size_t total) noexcept {
    seenBytes_ = total;
    byteLimit_ = limitFor(total);
  }
  void count();
  // Bytes about to be made: throws, before they are, when they pass the budget. Inline: every
  // string and record read is charged.
  void charge(std::size_t bytes) {
    if (bytes > byteLimit_ - std::min(byteLimit_, bytesMade_)) refuse();
    bytesMade_ += bytes;
    mostMade_ = std::max(mostMade_, bytesMade_);
  }
  // Bytes charged earlier that are given back.
  void release(std::size_t bytes) noexcept { bytesMade_ -= std::min(bytes, bytesMade_); }
  // The most that was held at once.
  [[nodiscard]] std::size_t bytesMade() const noexcept { return mostMade_; }
  [[nodiscard]] std::size_t byteLimit() const noexcept { return byteLimit_; }

 private:
  [[nodiscard]] std::size_t limitFor(std::size_t bodyBytes) const noexcept;
  [[noreturn]] void refuse() const;

  std::size_t maxValues_;
  std::size_t bytesPerBodyByte_;
  std::size_t extraBytes_;
  std::size_t expectedBytes_;
  std::size_t seenBytes_ = 0;
  std::size_t values_ = 0;
  std::size_t bytesMade_ = 0;
  std::size_t mostMade_ = 0;
  std::size_t byteLimit_;
};

class ValueReader {
 public:
  // references: null where an href can name nothing (a header block, a lone value).
  ValueReader(const TypeCatalogue& catalogue, const ReadLimits& limits, NamespaceScope& scope, ValueBudget& budget,
              References* references);

  [[nodiscard]] bool busy() const noexcept { return top_ > 0; }

  // Starts reading the value the element just started holds into a slot that stays put.
  void begin(std::span<const XmlAttribute> attributes, const TypeInfo& type, void* slot, int depth,
             bool inPlace = false);
  // Starts reading an element's children as the fields of a record that exists already.
  void beginFields(const TypeInfo& type, void* object, int depth);

  // An element with an id arrived among the Body's or the Envelope's children.
  enum class Arrival { Read, Record, Pass };
  Arrival arrived(std::string_view id, std::span<const XmlAttribute> attributes);
  // The element kept for Arrival::Record has ended: the references waiting for it read it.
  void recorded(std::string_view id, std::unique_ptr<XmlRecording> recording);

  // The content of the element being read. endElement is true when the element the reading
  // began with has ended.
  void startElement(std::string_view qname, std::span<const XmlAttribute> attributes);
  void text(std::string_view text, XmlTextKind kind);
  bool endElement();

  // Reads a recorded element (or its child at `from`) as a value of type into slot.
  void readRecorded(const XmlRecording& recording, std::size_t from, const TypeInfo& type, void* slot, int depth,
                    bool inPlace = false);

  // After the whole response: a reference still waiting fails; copies are made.
  void finish();

 private:
  enum class FrameKind : std::uint8_t { Skip, Simple, Record, List, Variant };
  // Where a value's slot is, for a reference that fills it later.
  struct Place {
    void* slot = nullptr;
    std::int32_t locator = -1;    // known already
    std::int32_t listFrame = -1;  // or: item `index` of the list read by that frame
    std::size_t index = 0;
  };
  // What a frame knows of its element; push() starts each element from these defaults.
  struct FrameState {
    FrameKind kind = FrameKind::Skip;
    bool inField = false;
    bool inPlace = false;
    bool nil = false;           // marked xsi:nil
    bool href = false;          // carries an href that is not followed here
    bool childNodes = false;    // a child element, a CDATA section or a second run of text
    bool leading = false;       // a first run of text
    bool materialized = false;  // records: the object exists
    bool isArray = false;       // variants: element children make an array
    bool restoresChain = false;
    int depth = 0;
    std::uint32_t skipped = 0;  // skip frames: elements open inside
    const TypeInfo* type = nullptr;
    const TypeInfo* actual = nullptr;  // records: the type created
    const SimpleKind* xsd = nullptr;   // variants: their xsi:type in the XML Schema namespace
    Place place;
    void* object = nullptr;
    std::uint64_t usedBits = 0;
    std::size_t hint = 0;
    std::size_t items = 0;
    std::int32_t chainBefore = -1;
  };
  // A frame: its element's state, and buffers kept with their memory for the next element.
  struct Frame : FrameState {
    std::vector<bool> usedMore;
    Variant::Array array;
  };
  // Where a value goes: into a record's field (where an enumeration's unknown name is an error,
  // not the first enumerator), and whether into a slot already in place.
  struct Where {
    bool inField = false;
    bool inPlace = false;
  };

  void beginAt(std::span<const XmlAttribute> attributes, const TypeInfo& type, const Place& place, int depth,
               Where where);
  void beginTarget(std::span<const XmlAttribute> attributes, const TypeInfo& type, const Place& place, int depth,
                   bool inPlace, References::Id id, std::int32_t chain);
  void reference(std::string_view href, const TypeInfo& type, const Place& place, int depth, bool inPlace);
  void openRecord(std::span<const XmlAttribute> attributes, const TypeInfo& declared, const Place& place, int depth,
                  bool inPlace, bool hrefOnTarget);
  void openList(const TypeInfo& type, const Place& place, int depth);
  void openVariant(std::span<const XmlAttribute> attributes, const Place& place, int depth);
  void openSimple(std::span<const XmlAttribute> attributes, const TypeInfo& type, const Place& place, bool inField);
  Frame& push(FrameKind kind);
  void pushSkip();
  void materialize(Frame& f);
  void field(Frame& f, std::string_view qname, std::span<const XmlAttribute> attributes);
  void finishSimple(Frame& f);
  void finishRecord(Frame& f);
  Variant finishVariant(Frame& f);
  std::string_view textOf(const Frame& f, bool toString) const;
  [[nodiscard]] bool empty(const Frame& f, bool toString) const;
  bool isNil(std::span<const XmlAttribute> attributes) const;
  const XmlAttribute* xsiType(std::span<const XmlAttribute> attributes) const;
  const SimpleKind* xsdType(std::span<const XmlAttribute> attributes) const;
  std::int32_t locatorOf(Place& place);
  void enter(int depth) const;
  void chargeReferences();
  void replay(const XmlRecording& recording, std::size_t from, const TypeInfo& type, const Place& place, int depth,
              bool inPlace, bool asTarget, References::Id id, std::int32_t chain);

  const TypeCatalogue& catalogue_;
  ReadLimits limits_;  // a copy: a reader may outlive the limits it was given (a default argument)
  NamespaceScope& scope_;
  ValueBudget& budget_;
  References* references_;
  std::vector<Frame> frames_;  // [0, top_) are the values being read
  std::size_t top_ = 0;
  std::string text_;                // the text of the innermost simple value or variant
  std::int32_t chain_ = -1;         // the references being read
  std::size_t referenceBytes_ = 0;  // what the table weighed when last charged
};

}  // namespace zel
