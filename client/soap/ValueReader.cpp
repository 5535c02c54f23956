#include "ValueReader.h"

#include "WireText.h"
#include "client/base/AsciiCase.h"
#include "client/base/Errors.h"
#include "client/types/SimpleKinds.h"
#include "client/types/ValueText.h"
#include "client/xml/XmlNames.h"

#include <algorithm>
#include <functional>

namespace zel {
namespace {

// A text of the response as a view, checked to be UTF-8: a caller must never receive broken
// UTF-8. A short ASCII text, the usual value, is checked in one pass.
std::string_view checkedText(std::string_view t) {
  bool ascii = true;
  for (const char c : t)
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  if (!ascii && !isValidUtf8(t)) throw ConversionError("The response holds text that is not valid UTF-8");
  return t;
}

// What one record of a type weighs, its strings and lists apart.
std::size_t recordBytes(const TypeInfo& type) { return std::max<std::size_t>(type.recordInfo->bytes, sizeof(void*)); }

bool isSimple(Kind kind) { return kind != Kind::Record && kind != Kind::List && kind != Kind::Variant; }

// Stores the text of an element, or for a nil one the zero value, in a declared slot.
template <class V>
void storeText(void* slot, std::string_view t, bool nil) {
  using Slot = typename SimpleSlot<V>::Type;
  if constexpr (std::is_same_v<V, std::string>)
    static_cast<std::string*>(slot)->assign(t);  // nil: t is empty
  else
    *static_cast<Slot*>(slot) = nil ? Slot{} : Slot(parseWireText<V>(t));
}

bool isNilName(std::string_view name, std::string_view& prefix) {
  if (name.empty()) return false;
  // The last letter tells which of the three names can match.
  const std::string_view local = name.back() == 'L' ? "NULL" : name.ends_with("ll") ? "null" : "nil";
  if (!localIs(name, local)) return false;
  prefix = prefixBefore(name, local);
  return true;
}

const XmlAttribute* href(std::span<const XmlAttribute> attributes) { return plainAttribute(attributes, "href"); }

// Replays a recorded element into the reader: its start begins a value, the rest is content.
class Replay final : public XmlHandler {
 public:
  template <class Begin>
  Replay(ValueReader& reader, Begin&& begin) : reader_(reader), begin_(std::forward<Begin>(begin)) {}
  void startElement(std::string_view qname, std::span<const XmlAttribute> attributes) override {
    if (depth_++ == 0)
      begin_(attributes);
    else
      reader_.startElement(qname, attributes);
  }
  void text(std::string_view text, XmlTextKind kind) override { reader_.text(text, kind); }
  void endElement() override {
    --depth_;
    reader_.endElement();
  }
  void doctype() override {}

 private:
  ValueReader& reader_;
  std::function<void(std::span<const XmlAttribute>)> begin_;
  int depth_ = 0;
};

}  // namespace

void ValueBudget::count() {
  const std::size_t budget = std::min(maxValues_, std::max(expectedBytes_, seenBytes_) / 4 + 100'000);
  if (++values_ > budget)
    throw ResponseError("The response holds more values than the client reads (" + std::to_string(budget) + ")");
}

std::size_t ValueBudget::limitFor(std::size_t bodyBytes) const noexcept {
  const std::size_t perByte = bytesPerBodyByte_;
  if (perByte != 0 && bodyBytes > (SIZE_MAX - extraBytes_) / perByte) return SIZE_MAX;
  return bodyBytes * perByte + extraBytes_;
}

void ValueBudget::refuse() const {
  throw ResponseError("The response makes the client hold more than it reads for it (" + std::to_string(byteLimit_) +
                      " bytes)");
}

ValueReader::ValueReader(const TypeCatalogue& catalogue, const ReadLimits& limits, NamespaceScope& scope,
                         ValueBudget& budget, References* references)
    : catalogue_(catalogue), limits_(limits), scope_(scope), budget_(budget), references_(references) {
  frames_.reserve(32);
}

void ValueReader::enter(int depth) const {
  if (depth > limits_.maxDepth)
    throw ResponseError("The response nests values deeper than " + std::to_string(limits_.maxDepth) + " levels");
}

// xsi:nil (or xsi:null, xsi:NULL): the first such attribute decides.
bool ValueReader::isNil(std::span<const XmlAttribute> attributes) const {
  for (const XmlAttribute& a : attributes) {
    std::string_view prefix;
    if (isNilName(a.name, prefix) && !prefix.empty() && isXsi(scope_.resolve(prefix))) return isTrueText(a.value);
  }
  return false;
}

// The xsi:type attribute: the first attribute called "type" whose prefix stands for the XML
// Schema instance namespace.
const XmlAttribute* ValueReader::xsiType(std::span<const XmlAttribute> attributes) const {
  for (const XmlAttribute& a : attributes) {
    if (!localIs(a.name, "type")) continue;
    const std::string_view prefix = prefixBefore(a.name, "type");
    if (!prefix.empty() && isXsi(scope_.resolve(prefix))) return &a;
  }
  return nullptr;
}

// The row of the simple kinds an element's xsi:type names in the XML Schema namespace, or null
// (no xsi:type, another namespace, an unknown type: the text is read as text).
const SimpleKind* ValueReader::xsdType(std::span<const XmlAttribute> attributes) const {
  const XmlAttribute* type = xsiType(attributes);
  if (type == nullptr) return nullptr;
  const std::string_view ns = scope_.resolve(prefixOf(type->value));
  if (ns != kXsdNamespace && ns != kXsd1999Namespace) return nullptr;
  return simpleKind(localName(type->value));
}

std::int32_t ValueReader::locatorOf(Place& place) {
  if (place.locator >= 0) return place.locator;
  if (place.listFrame < 0) {
    place.locator = references_->locate({place.slot});
  } else {
    Frame& list = frames_[static_cast<std::size_t>(place.listFrame)];
    const std::int32_t parent = locatorOf(list.place);
    place.locator = references_->locate({nullptr, list.type->listInfo, parent, place.index});
  }
  return place.locator;
}

void ValueReader::begin(std::span<const XmlAttribute> attributes, const TypeInfo& type, void* slot, int depth,
                        bool inPlace) {
  beginAt(attributes, type, Place{slot}, depth, {.inPlace = inPlace});
}

void ValueReader::beginFields(const TypeInfo& type, void* object, int depth) {
  Frame& f = push(FrameKind::Record);
  f.type = f.actual = &type;
  f.object = object;
  f.materialized = true;
  f.depth = depth;
  f.usedMore.resize(type.recordInfo->fields.size() > 64 ? type.recordInfo->fields.size() : 0);
}

void ValueReader::beginAt(std::span<const XmlAttribute> attributes, const TypeInfo& type, const Place& place, int depth,
                          Where where) {
  const auto [inField, inPlace] = where;
  switch (type.kind) {
    case Kind::Record:
    case Kind::List:
      enter(depth);
      if (const XmlAttribute* h = href(attributes)) {
        reference(h->value, type, place, depth, inPlace);
        return;
      }
      if (type.kind == Kind::Record)
        openRecord(attributes, type, place, depth, inPlace, false);
      else
        openList(type, place, depth);
      return;
    case Kind::Variant:
      enter(depth);
      openVariant(attributes, place, depth);
      return;
    default:
      openSimple(attributes, type, place, inField);
      return;
  }
}

// Frames are kept for reuse: a response opens and closes one per element.
ValueReader::Frame& ValueReader::push(FrameKind kind) {
  if (top_ == frames_.size()) frames_.emplace_back();
  Frame& f = frames_[top_++];
  // Copied from a constant: a temporary would be cleared with a slow string instruction first.
  static constexpr FrameState kFresh{};
  static_cast<FrameState&>(f) = kFresh;
  f.kind = kind;
  if (!f.usedMore.empty()) f.usedMore.clear();
  if (!f.array.empty()) f.array.clear();
  return f;
}

void ValueReader::pushSkip() { push(FrameKind::Skip); }

// The element an href "#id" names: read now when it was kept, filled when it arrives, or
// copied at the end when it was read already. The referring element's own content counts for
// nothing.
void ValueReader::reference(std::string_view h, const TypeInfo& type, const Place& place, int depth, bool inPlace) {
  if (h.empty() || h[0] != '#') throw ResponseError("Unsupported reference \"" + std::string(h) + "\"");
  if (references_ == nullptr)
    throw ResponseError("The response refers to \"" + std::string(h) + "\", which it does not hold");
  const References::Id id = references_->intern(h.substr(1));
  if (references_->inChain(id, chain_))
    throw ResponseError("The response holds a cyclic reference \"" + std::string(h) + "\"");
  Place at = place;
  switch (references_->state(id)) {
    case References::State::Recorded:
      replay(*references_->recording(id), 0, type, at, depth, inPlace, true, id, chain_);
      break;
    case References::State::Read:
      references_->copyLater(id, locatorOf(at), type, chain_);
      break;
    case References::State::Awaited:
      references_->await({id, locatorOf(at), &type, depth, inPlace, chain_});
      break;
  }
  chargeReferences();
  pushSkip();
}

// The table of ids grows with the references and ids a response holds: charged as it grows.
void ValueReader::chargeReferences() {
  const std::size_t now = references_->bytes();
  if (now > referenceBytes_) budget_.charge(now - referenceBytes_);
  referenceBytes_ = std::max(referenceBytes_, now);
}

void ValueReader::beginTarget(std::span<const XmlAttribute> attributes, const TypeInfo& type, const Place& place,
                              int depth, bool inPlace, References::Id id, std::int32_t chain) {
  const std::int32_t before = chain_;
  chain_ = references_->chain(id, chain);
  const bool hasHref = href(attributes) != nullptr;
  if (type.kind == Kind::Record)
    openRecord(attributes, type, place, depth, inPlace, hasHref);
  else
    openList(type, place, depth);
  frames_[top_ - 1].restoresChain = true;
  frames_[top_ - 1].chainBefore = before;
}

void ValueReader::openRecord(std::span<const XmlAttribute> attributes, const TypeInfo& declared, const Place& place,
                             int depth, bool inPlace, bool hrefOnTarget) {
  const RecordInfo& info = *declared.recordInfo;
  if (isNil(attributes)) {
    info.slotSet(place.slot, nullptr);
    pushSkip();
    return;
  }
  Frame& f = push(FrameKind::Record);
  f.type = f.actual = &declared;
  f.place = place;
  f.depth = depth;
  f.inPlace = inPlace;
  f.href = hrefOnTarget;
  // Only when some attribute called "type" names another type than the declared one can the
  // record be of a derived type; only then is the attribute's namespace resolved.
  const bool maybeDerived = std::any_of(attributes.begin(), attributes.end(), [&](const XmlAttribute& a) {
    return localIs(a.name, "type") && !localIs(a.value, declared.xmlName);
  });
  if (const XmlAttribute* t = maybeDerived ? xsiType(attributes) : nullptr;
      t != nullptr && localName(t->value) != declared.xmlName) {
    const std::string_view ns = scope_.resolve(prefixOf(t->value));
    if (const TypeInfo* found = catalogue_.find(ns, localName(t->value));
        found != nullptr && found->kind == Kind::Record && found->recordInfo->derivesFrom(declared))
      f.actual = found;
  }
  const std::size_t fieldCount = f.actual->recordInfo->fields.size();
  if (fieldCount > 64) f.usedMore.resize(fieldCount);
}

void ValueReader::materialize(Frame& f) {
  budget_.count();
  budget_.charge(recordBytes(*f.actual));
  const TypeInfo& declared = *f.type;
  const RecordInfo& info = *declared.recordInfo;
  void* object = f.inPlace && f.actual == &declared ? info.slotGet(f.place.slot) : nullptr;
  if (object == nullptr) {
    object = f.actual->recordInfo->create();
    void* asDeclared = object;
    for (const TypeInfo* step = f.actual; step != &declared; step = &step->recordInfo->base())
      asDeclared = step->recordInfo->toBase(asDeclared);
    info.slotSet(f.place.slot, asDeclared);  // the slot owns the record from here on
  }
  f.object = object;
  f.materialized = true;
}

void ValueReader::openList(const TypeInfo& type, const Place& place, int depth) {
  type.listInfo->clear(place.slot);
  Frame& f = push(FrameKind::List);
  f.type = &type;
  f.place = place;
  f.depth = depth;
}

void ValueReader::openVariant(std::span<const XmlAttribute> attributes, const Place& place, int depth) {
  budget_.count();
  budget_.charge(sizeof(Variant));
  Frame& f = push(FrameKind::Variant);
  f.place = place;
  f.depth = depth;
  f.nil = isNil(attributes);
  if (!f.nil) {
    f.href = href(attributes) != nullptr;
    f.xsd = xsdType(attributes);
  }
  text_.clear();
}

void ValueReader::openSimple(std::span<const XmlAttribute> attributes, const TypeInfo& type, const Place& place,
                             bool inField) {
  Frame& f = push(FrameKind::Simple);
  f.type = &type;
  f.place = place;
  f.inField = inField;
  if (!attributes.empty()) {
    f.nil = isNil(attributes);
    f.href = href(attributes) != nullptr;
  }
  text_.clear();
}

void ValueReader::field(Frame& f, std::string_view qname, std::span<const XmlAttribute> attributes) {
  const auto& fields = f.actual->recordInfo->fields;
  auto used = [&](std::size_t i) { return i < 64 ? ((f.usedBits >> i) & 1u) != 0 : static_cast<bool>(f.usedMore[i]); };
  // Fields usually arrive in order: look from the one after the last match first.
  for (std::size_t k = 0; k < fields.size(); ++k) {
    const std::size_t i = f.hint + k < fields.size() ? f.hint + k : f.hint + k - fields.size();
    if (used(i) || !localIs(qname, fields[i].wireName)) continue;
    if (i < 64)
      f.usedBits |= std::uint64_t{1} << i;
    else
      f.usedMore[i] = true;
    f.hint = i + 1;
    const TypeInfo& fieldType = fields[i].type();
    void* slot = fields[i].access(f.object);
    const int depth = f.depth;
    // f may move from here on: frames are pushed.
    if (isSimple(fieldType.kind))
      openSimple(attributes, fieldType, Place{slot}, true);
    else
      beginAt(attributes, fieldType, Place{slot}, depth + 1, {.inField = true});
    return;
  }
  pushSkip();
}

void ValueReader::startElement(std::string_view qname, std::span<const XmlAttribute> attributes) {
  const std::size_t top = top_ - 1;
  Frame& f = frames_[top];
  switch (f.kind) {
    case FrameKind::Skip:
      ++f.skipped;
      return;
    case FrameKind::Simple:
      f.childNodes = true;
      pushSkip();
      return;
    case FrameKind::Record:
      f.childNodes = true;
      if (!f.materialized) materialize(f);
      field(f, qname, attributes);
      return;
    case FrameKind::List: {
      budget_.count();
      const ListInfo& list = *f.type->listInfo;
      budget_.charge(list.itemBytes);
      const std::size_t i = f.items++;
      list.resize(f.place.slot, i + 1);
      Place item{list.at(f.place.slot, i), -1, static_cast<std::int32_t>(top), i};
      beginAt(attributes, list.item(), item, f.depth + 1, {});
      return;
    }
    case FrameKind::Variant:
      f.childNodes = true;
      if (f.nil) {
        pushSkip();
        return;
      }
      f.isArray = true;
      enter(f.depth + 1);
      openVariant(attributes, Place{}, f.depth + 1);
      return;
  }
}

void ValueReader::text(std::string_view text, XmlTextKind kind) {
  Frame& f = frames_[top_ - 1];
  if (f.kind == FrameKind::Skip || f.kind == FrameKind::List) return;
  // An element's first run of text is kept in the element itself; a CDATA section or a later
  // run is a child node.
  const bool child = kind == XmlTextKind::CData || f.leading || f.childNodes;
  if (child)
    f.childNodes = true;
  else
    f.leading = true;
  if (f.kind == FrameKind::Record) {
    // Content makes a record present: a child node, or text that is not white space alone.
    if (!f.materialized && (child || !isBlank(text))) materialize(f);
    return;
  }
  text_.append(text);
}

bool ValueReader::empty(const Frame& f, bool toString) const {
  return !f.childNodes && (text_.empty() || (!toString && isBlank(text_)));
}

// The text a simple value or variant holds: every run directly inside it; a lone first run of
// white space counts only for a string.
std::string_view ValueReader::textOf(const Frame& f, bool toString) const {
  if (!f.childNodes && !toString && isBlank(text_)) return {};
  return checkedText(text_);
}

void ValueReader::finishSimple(Frame& f) {
  const TypeInfo& type = *f.type;
  void* slot = f.place.slot;
  if (type.kind == Kind::DateTime) {
    auto& dt = *static_cast<std::optional<DateTime>*>(slot);
    if (f.nil || (empty(f, false) && !f.href))
      dt.reset();
    else
      dt = DateTime::parse(textOf(f, false));
    return;
  }
  // An element marked nil carries the zero value; only an empty element can be nil.
  const bool nil = f.nil && empty(f, false);
  const std::string_view t = nil ? std::string_view{} : textOf(f, type.kind == Kind::String);
  if (type.kind == Kind::String) budget_.charge(t.size());
  if (withSimpleValue(type.kind, [&]<class V>() { storeText<V>(slot, t, nil); })) return;
  if (type.kind == Kind::Enum) {
    const std::string_view v = trimXmlSpace(t);
    const auto& names = type.enumInfo->names;
    for (std::size_t i = 0; i < names.size(); ++i)
      if (equalsIgnoreCase(names[i], v)) {
        type.enumInfo->set(slot, static_cast<int>(i));
        return;
      }
    if (f.inField && !nil) throw ConversionError("Ungültiges Eigenschaftselement: " + std::string(t));
    type.enumInfo->set(slot, 0);
  }
}

void ValueReader::finishRecord(Frame& f) {
  if (f.materialized) return;
  // Empty: absent, unless the element refers on (an href on a referenced element is read as
  // an empty record).
  if (f.href)
    materialize(f);
  else
    f.type->recordInfo->slotSet(f.place.slot, nullptr);
}

Variant ValueReader::finishVariant(Frame& f) {
  if (f.nil) return {};
  if (f.isArray) return std::move(f.array);
  const Variant::Kind kind = f.xsd != nullptr ? f.xsd->readAs : Variant::Kind::String;
  // A variant typed xsd:string holds a string, white space and all; of any other type (or of
  // none), white space alone leaves it unassigned.
  const bool toString = f.xsd != nullptr && kind == Variant::Kind::String;
  if (empty(f, toString) && !f.href) return {};
  const std::string_view t = textOf(f, toString);
  budget_.charge(t.size());
  Variant value;
  withSimpleValue(*simpleKind(kind), [&]<class V>() { value = parseWireText<V>(t); });
  return value;
}

bool ValueReader::endElement() {
  Frame& f = frames_[top_ - 1];
  switch (f.kind) {
    case FrameKind::Skip:
      if (f.skipped > 0) {
        --f.skipped;
        return false;
      }
      break;
    case FrameKind::Simple:
      finishSimple(f);
      break;
    case FrameKind::Record:
      finishRecord(f);
      break;
    case FrameKind::List:
      break;
    case FrameKind::Variant: {
      Variant value = finishVariant(f);
      if (f.place.slot != nullptr) {
        *static_cast<Variant*>(f.place.slot) = std::move(value);
      } else {
        frames_[top_ - 2].array.push_back(std::move(value));
      }
      break;
    }
  }
  if (f.restoresChain) chain_ = f.chainBefore;
  --top_;
  return top_ == 0;
}

void ValueReader::replay(const XmlRecording& recording, std::size_t from, const TypeInfo& type, const Place& place,
                         int depth, bool inPlace, bool asTarget, References::Id id, std::int32_t chain) {
  Replay handler(*this, [&](std::span<const XmlAttribute> attributes) {
    if (asTarget)
      beginTarget(attributes, type, place, depth, inPlace, id, chain);
    else
      beginAt(attributes, type, place, depth, {.inPlace = inPlace});
  });
  recording.replay(handler, scope_, from);
}

void ValueReader::readRecorded(const XmlRecording& recording, std::size_t from, const TypeInfo& type, void* slot,
                               int depth, bool inPlace) {
  replay(recording, from, type, Place{slot}, depth, inPlace, false, 0, -1);
}

ValueReader::Arrival ValueReader::arrived(std::string_view id, std::span<const XmlAttribute> attributes) {
  if (references_ == nullptr) return Arrival::Pass;
  References::Id known;
  if (!references_->known(id, known)) return Arrival::Record;                         // nothing refers to it yet
  if (references_->state(known) != References::State::Awaited) return Arrival::Pass;  // the first one counts
  if (!references_->waitsOnce(known)) return Arrival::Record;                         // read again for each reference
  const References::Pending p = references_->firstWaiting(known);
  references_->markRead(known, p.locator, *p.type);
  chargeReferences();
  Place place{references_->slotAt(p.locator), p.locator};
  beginTarget(attributes, *p.type, place, p.depth, p.inPlace, known, p.chain);
  return Arrival::Read;
}

void ValueReader::recorded(std::string_view id, std::unique_ptr<XmlRecording> recording) {
  const References::Id known = references_->intern(id);
  chargeReferences();
  if (references_->state(known) != References::State::Awaited) return;
  const std::vector<References::Pending> waiting = references_->waiting(known);
  references_->keep(known, std::move(recording));
  const XmlRecording& kept = *references_->recording(known);
  for (const References::Pending& p : waiting)
    replay(kept, 0, *p.type, Place{references_->slotAt(p.locator), p.locator}, p.depth, p.inPlace, true, known,
           p.chain);
}

void ValueReader::finish() {
  if (references_ == nullptr) return;
  if (const References::Pending* p = references_->firstUnresolved())
    throw ResponseError("The response refers to \"#" + references_->name(p->id) + "\", which it does not hold");
  references_->copyAll([this](std::size_t values, std::size_t bytes) {
    for (std::size_t i = 0; i < values; ++i) budget_.count();
    budget_.charge(bytes);
  });
}

}  // namespace zel
