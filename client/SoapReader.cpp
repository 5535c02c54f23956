#include "SoapReader.h"

#include "Errors.h"
#include "SoapEnvelope.h"
#include "SimpleKinds.h"
#include "TypeCatalogue.h"
#include "ValueText.h"
#include "WireText.h"
#include "XmlText.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <sstream>
#include <type_traits>
#include <unordered_map>

namespace zel {
namespace {

constexpr std::string_view kXsi1999Namespace = "http://www.w3.org/1999/XMLSchema-instance";
constexpr std::string_view kXsd1999Namespace = "http://www.w3.org/1999/XMLSchema";

// The parser's defaults less the white-space normalisation of attribute values (the attributes
// the reader looks at, href, id, xsi:type and xsi:nil, hold no white space worth normalising),
// and with an element's leading text kept in the element itself instead of a child node of its
// own: most elements of a response hold text only, and this saves a node apiece.
// White-space-only text is kept where it is an element's only content: it may be a string's
// whole value there (" " must not read back as ""); elsewhere it is dropped. Where it is kept,
// only a string sees it (visibleText below).
constexpr unsigned kParseOptions =
    pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol | pugi::parse_embed_pcdata | pugi::parse_ws_pcdata_single;

// A handle of the parser's tree is one pointer. Testing it here keeps the test inline; the
// parser's own operators are calls into the library, made for every node visited.
static_assert(sizeof(pugi::xml_node) == sizeof(void*) && std::is_trivially_copyable_v<pugi::xml_node>);
static_assert(sizeof(pugi::xml_attribute) == sizeof(void*) && std::is_trivially_copyable_v<pugi::xml_attribute>);
bool present(pugi::xml_node n) { return std::bit_cast<const void*>(n) != nullptr; }
bool present(pugi::xml_attribute a) { return std::bit_cast<const void*>(a) != nullptr; }
bool same(pugi::xml_node a, pugi::xml_node b) { return std::bit_cast<const void*>(a) == std::bit_cast<const void*>(b); }

std::string_view nameOf(pugi::xml_node n) { return n.name(); }
std::string_view localName(std::string_view qname) {
  const auto colon = qname.find(':');
  return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}
std::string_view prefixOf(std::string_view qname) {
  const auto colon = qname.find(':');
  return colon == std::string_view::npos ? std::string_view{} : qname.substr(0, colon);
}

// A qualified name split at its first colon.
struct QName {
  std::string_view prefix;  // empty: none
  std::string_view local;
};
QName splitName(std::string_view qname) { return {prefixOf(qname), localName(qname)}; }

// True when the local part of a qualified name (what follows its first colon) is `local`, a
// name without colon. Looks for a colon only when the name ends in `local`.
[[gnu::always_inline]] inline bool localIs(std::string_view qname, std::string_view local) {
  if (qname.size() == local.size()) return qname == local;  // then qname holds no colon either
  if (qname.size() < local.size() + 1) return false;
  const std::size_t colon = qname.size() - local.size() - 1;
  if (qname[colon] != ':' || !qname.ends_with(local)) return false;
  for (std::size_t i = 0; i < colon; ++i)  // the colon found must be the first
    if (qname[i] == ':') return false;
  return true;
}
// The prefix of a name whose local part is known to be `local` (an empty prefix is none).
std::string_view prefixBefore(std::string_view qname, std::string_view local) {
  return qname.size() > local.size() + 1 ? qname.substr(0, qname.size() - local.size() - 1) : std::string_view{};
}

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// True when the NUL-terminated text is exactly `word`: for short words, where measuring the
// text first would cost more than comparing it.
bool textIs(const char* text, std::string_view word) {
  for (const char c : word)
    if (*text++ != c) return false;
  return *text == '\0';
}

// Text of nothing but white space, the one rule for it. Such text is insignificant in a SOAP
// message (it never counts as a child node, a number or a name), and the parse keeps it only
// where it is an element's whole content, because a string may be made of nothing else (" "
// must read back " "). So it counts only where a string receives it: a declared string, or a
// variant typed xsd:string. Every other reading sees no text there: numbers, booleans,
// enumerations, date-times, absence and nil, the envelope's children, the parts of a fault and
// the XML a message quotes.
enum class Receiver : bool { Other, String };
bool isBlank(const char* text) {
  while (isXmlSpace(*text)) ++text;
  return *text == '\0';
}
const char* visibleText(const char* text, Receiver receiver) {
  return receiver == Receiver::String || !isBlank(text) ? text : "";
}

// What an element holds: its leading text, which the parse keeps in the element itself, and
// its first child node. Text counts as a child node wherever the reading rules ask for them.
struct Content {
  const char* text;  // "" when none
  pugi::xml_node firstChild;
  [[nodiscard]] bool empty(Receiver receiver = Receiver::Other) const {
    return !present(firstChild) && *visibleText(text, receiver) == '\0';
  }
};
Content contentOf(pugi::xml_node e) { return {e.value(), e.first_child()}; }
bool hasChildNodes(pugi::xml_node e) { return !contentOf(e).empty(); }

// A text of the parse as a view, checked to be UTF-8 (the parser passes bytes through
// unchecked, and a caller must never receive broken UTF-8). A short ASCII text, the usual
// value, is measured and checked in one pass.
std::string_view checkedText(const char* p) {
  for (std::size_t n = 0; n < 16; ++n) {
    const auto c = static_cast<unsigned char>(p[n]);
    if (c == 0) return {p, n};
    if (c >= 0x80) break;
  }
  const std::string_view t(p);
  if (!isValidUtf8(t)) throw ConversionError("The response holds text that is not valid UTF-8");
  return t;
}

bool isTextNode(pugi::xml_node n) {
  const pugi::xml_node_type type = n.type();
  return type == pugi::node_pcdata || type == pugi::node_cdata;
}

// True when element n declares the prefix (empty: the default namespace); ns is then its namespace.
bool declares(pugi::xml_node n, std::string_view prefix, std::string_view& ns) {
  for (pugi::xml_attribute a = n.first_attribute(); present(a); a = a.next_attribute()) {
    const char* name = a.name();
    if (prefix.empty() ? textIs(name, "xmlns")
                       : (name[0] == 'x' && name[1] == 'm' && name[2] == 'l' && name[3] == 'n' && name[4] == 's' &&
                          name[5] == ':' && textIs(name + 6, prefix))) {
      ns = a.value();
      return true;
    }
  }
  return false;
}

// The namespace a prefix stands for at an element; "xml" and undeclared prefixes give empty.
// What it finds for the ancestors two or more levels up (the Body, the envelope, an operation
// element, each shared by many elements) it remembers: a resolution then stops there instead
// of walking on up to the envelope, as nearly every xsi:nil would.
class Namespaces {
 public:
  std::string_view resolve(pugi::xml_node e, std::string_view prefix) {
    std::array<const void*, 8> passed{};  // ancestors two or more levels up that declare nothing
    std::size_t passedCount = 0;
    std::string_view ns;
    int level = 0;
    for (pugi::xml_node n = e; present(n) && n.type() == pugi::node_element; n = n.parent(), ++level) {
      const void* node = std::bit_cast<const void*>(n);
      if (level >= 2) {
        if (const Entry* known = find(node, prefix)) {
          ns = known->ns;
          break;
        }
      }
      if (declares(n, prefix, ns)) {
        if (level >= 2) remember(node, prefix, ns);
        break;
      }
      if (level >= 2 && passedCount < passed.size()) passed[passedCount++] = node;
    }
    for (std::size_t i = 0; i < passedCount; ++i) remember(passed[i], prefix, ns);
    return ns;
  }

 private:
  struct Entry {
    const void* node = nullptr;
    std::string_view prefix;
    std::string_view ns;
  };
  const Entry* find(const void* node, std::string_view prefix) const {
    for (const Entry& entry : entries_)
      if (entry.node == node && entry.prefix == prefix) return &entry;
    return nullptr;
  }
  void remember(const void* node, std::string_view prefix, std::string_view ns) {
    entries_[next_] = {node, prefix, ns};
    next_ = (next_ + 1) % entries_.size();
  }

  std::array<Entry, 8> entries_{};
  std::size_t next_ = 0;
};

std::string_view namespaceOf(pugi::xml_node e) { return Namespaces().resolve(e, prefixOf(nameOf(e))); }

bool isXsi(std::string_view ns) { return ns == kXsiNamespace || ns == kXsi1999Namespace; }

// An attribute in no namespace, by name.
pugi::xml_attribute plainAttribute(pugi::xml_node e, std::string_view local) {
  for (pugi::xml_attribute a = e.first_attribute(); present(a); a = a.next_attribute()) {
    const char* name = a.name();  // the local name itself, or after an empty prefix
    if (textIs(name, local) || (name[0] == ':' && textIs(name + 1, local))) return a;
  }
  return {};
}

// An attribute in the XML Schema instance namespace, by local name.
pugi::xml_attribute xsiAttribute(pugi::xml_node e, std::string_view local, Namespaces& namespaces) {
  for (pugi::xml_attribute a = e.first_attribute(); present(a); a = a.next_attribute()) {
    const std::string_view name = a.name();
    if (!localIs(name, local)) continue;
    const std::string_view prefix = prefixBefore(name, local);
    if (!prefix.empty() && isXsi(namespaces.resolve(e, prefix))) return a;
  }
  return {};
}

// What the reader asks of an element's attributes, found in one pass. A nil marker or a
// record's type is only settled by resolving its prefix, which costs a walk up the tree; the
// pass says whether that walk is needed at all.
struct AttributeScan {
  const char* href = nullptr;  // the first href without prefix
  pugi::xml_attribute nil;     // the first prefixed attribute called nil, null or NULL
  std::string_view nilPrefix;
  bool maybeDerived = false;  // some attribute called "type" names another type than the declared one
};

bool isNilName(std::string_view name, std::string_view& prefix) {
  if (name.empty()) return false;
  // The last letter tells which of the three names can match.
  const std::string_view local = name.back() == 'L' ? "NULL" : name.ends_with("ll") ? "null" : "nil";
  if (!localIs(name, local)) return false;
  prefix = prefixBefore(name, local);
  return true;
}

AttributeScan scanAttributes(pugi::xml_node e, std::string_view declaredType = {}) {
  AttributeScan scan;
  for (pugi::xml_attribute a = e.first_attribute(); present(a); a = a.next_attribute()) {
    const char* raw = a.name();
    // The two names met most, decided without measuring them.
    if (raw[0] == 'i' && raw[1] == 'd' && raw[2] == '\0') continue;
    if (raw[0] == 'h' && raw[1] == 'r' && raw[2] == 'e' && raw[3] == 'f' && raw[4] == '\0') {
      if (scan.href == nullptr) scan.href = a.value();
      continue;
    }
    const std::string_view name = raw;
    std::string_view prefix;
    // The last letter tells which of the names asked for can match (names are never empty).
    switch (name.back()) {
      case 'f':
        if (scan.href == nullptr && localIs(name, "href") && prefixBefore(name, "href").empty()) scan.href = a.value();
        break;
      case 'e':
        if (!declaredType.empty() && localIs(name, "type") && !localIs(a.value(), declaredType))
          scan.maybeDerived = true;
        break;
      case 'l':
      case 'L':
        if (!present(scan.nil) && isNilName(name, prefix) && !prefix.empty()) {
          scan.nil = a;
          scan.nilPrefix = prefix;
        }
        break;
      default:
        break;
    }
  }
  return scan;
}

// xsi:nil (or xsi:null, xsi:NULL): the first such attribute decides.
bool isNil(pugi::xml_node e, Namespaces& namespaces) {
  for (pugi::xml_attribute a = e.first_attribute(); present(a); a = a.next_attribute()) {
    std::string_view prefix;
    if (isNilName(a.name(), prefix) && !prefix.empty() && isXsi(namespaces.resolve(e, prefix)))
      return isTrueText(a.value());
  }
  return false;
}

// An element's XML as a message quotes it, without text of nothing but white space: printed
// from a copy with such text emptied, which leaves the response as it was read.
std::string outerXml(pugi::xml_node n) {
  pugi::xml_document copy;
  const pugi::xml_node root = copy.append_copy(n);
  // Every element of the copy in document order, without recursion: the peer decides the depth.
  for (pugi::xml_node e = root; present(e);) {
    const char* text = e.value();
    if (e.type() == pugi::node_element && *text != '\0' && *visibleText(text, Receiver::Other) == '\0')
      e.text().set("");
    if (present(e.first_child())) {
      e = e.first_child();
      continue;
    }
    while (!same(e, root) && !present(e.next_sibling())) e = e.parent();
    e = same(e, root) ? pugi::xml_node() : e.next_sibling();
  }
  std::ostringstream s;
  root.print(s, "", pugi::format_raw);
  return s.str();
}

// "1".."9999999" without leading zeros as a number; 0 for anything else.
std::size_t smallNumber(const char* s) {
  if (*s == '0') return 0;
  std::size_t n = 0;
  for (std::size_t i = 0; s[i] != '\0'; ++i) {
    if (i == 7 || s[i] < '0' || s[i] > '9') return 0;
    n = n * 10 + static_cast<std::size_t>(s[i] - '0');
  }
  return n;
}

bool hasElementChildren(pugi::xml_node e) {
  for (pugi::xml_node c = e.first_child(); present(c); c = c.next_sibling())
    if (c.type() == pugi::node_element) return true;
  return false;
}

class Reader {
 public:
  Reader(pugi::xml_node body, std::size_t bodyBytes, const TypeCatalogue& catalogue, const ReadLimits& limits)
      : body_(body),
        catalogue_(catalogue),
        limits_(limits),
        budget_(std::min(limits.maxValues, bodyBytes / 4 + 100'000)) {}

  void readValue(pugi::xml_node e, const TypeInfo& type, void* slot, int depth, bool inField, bool inPlace = false);
  void readFields(pugi::xml_node e, const TypeInfo& type, void* object, int depth);

 private:
  pugi::xml_node target(pugi::xml_node e, const char* href);
  pugi::xml_node findId(const char* id);
  bool isNilMarked(pugi::xml_node e, const AttributeScan& scan);
  bool isAbsent(pugi::xml_node e, const Content& content, const AttributeScan& scan);
  std::string_view text(const Content& content, Receiver receiver);
  void readSimple(pugi::xml_node e, const TypeInfo& type, void* slot, bool inField);
  void readRecord(pugi::xml_node e, const TypeInfo& declared, void* slot, int depth, bool inPlace);
  void readList(pugi::xml_node e, const TypeInfo& type, void* slot, int depth);
  Variant readVariant(pugi::xml_node e, int depth);
  const SimpleKind* xsdType(pugi::xml_node e);
  void count() {
    if (++values_ > budget_)
      throw ResponseError("The response holds more values than the client reads (" + std::to_string(budget_) + ")");
  }
  void enter(int depth) const {
    if (depth > limits_.maxDepth)
      throw ResponseError("The response nests values deeper than " + std::to_string(limits_.maxDepth) + " levels");
  }

  pugi::xml_node body_;
  const TypeCatalogue& catalogue_;  // where a derived record's type is looked up
  const ReadLimits& limits_;
  std::size_t budget_;
  std::size_t values_ = 0;
  // Referenced elements by id: numbered ones (the usual "1", "2", ...) in a vector, others in a
  // map. They are indexed lazily, in the order they are looked for in: the Body's children,
  // then the children of each of its ancestors. A lookup indexes on only as far as the element
  // it asks for, so the first element with an id still wins, and an element is usually indexed
  // just before it is read, while it is still in the cache.
  std::vector<pugi::xml_node> numberedIds_;
  std::unordered_map<std::string_view, pugi::xml_node> otherIds_;
  pugi::xml_node scanParent_;  // whose children are being indexed
  pugi::xml_node scanNext_;    // the next of them; none: go on with the parent's parent
  bool scanStarted_ = false;
  std::vector<pugi::xml_node> active_;  // referenced elements being read: a cycle guard
  std::string scratch_;
  Namespaces namespaces_;
};

// The element a value stands in: itself, or the one its href "#n" names (Body children first,
// then the children of the Body's ancestors).
pugi::xml_node Reader::target(pugi::xml_node e, const char* href) {
  if (href == nullptr) return e;
  if (href[0] != '#') throw ResponseError("Unsupported reference \"" + std::string(href) + "\"");
  const pugi::xml_node found = findId(href + 1);
  if (!present(found))
    throw ResponseError("The response refers to \"" + std::string(href) + "\", which it does not hold");
  if (std::find_if(active_.begin(), active_.end(), [&](pugi::xml_node n) { return same(n, found); }) != active_.end())
    throw ResponseError("The response holds a cyclic reference \"" + std::string(href) + "\"");
  return found;
}

pugi::xml_node Reader::findId(const char* id) {
  const std::size_t number = smallNumber(id);
  if (number != 0) {
    if (number < numberedIds_.size() && present(numberedIds_[number])) return numberedIds_[number];
  } else if (const auto it = otherIds_.find(id); it != otherIds_.end()) {
    return it->second;
  }
  if (!scanStarted_) {
    scanStarted_ = true;
    scanParent_ = body_;
    if (present(body_)) scanNext_ = body_.first_child();
  }
  // Not indexed yet: index on until it turns up.
  while (present(scanParent_)) {
    if (!present(scanNext_)) {
      scanParent_ = scanParent_.parent();
      if (present(scanParent_)) scanNext_ = scanParent_.first_child();
      continue;
    }
    const pugi::xml_node c = scanNext_;
    scanNext_ = c.next_sibling();
    if (c.type() != pugi::node_element) continue;
    const pugi::xml_attribute idAttribute = plainAttribute(c, "id");
    if (!present(idAttribute)) continue;
    const char* value = idAttribute.value();
    if (const std::size_t n = smallNumber(value); n != 0) {
      if (n >= numberedIds_.size()) numberedIds_.resize(n + 1);
      if (present(numberedIds_[n])) continue;  // the first element with an id wins
      numberedIds_[n] = c;
      if (n == number) return c;
    } else if (otherIds_.try_emplace(value, c).second && number == 0 && std::string_view(value) == id) {
      return c;
    }
  }
  return {};
}

bool Reader::isNilMarked(pugi::xml_node e, const AttributeScan& scan) {
  // The first nil attribute the scan found usually decides; only when its prefix is not the
  // XML Schema instance one are the others looked at.
  return present(scan.nil) &&
         (isXsi(namespaces_.resolve(e, scan.nilPrefix)) ? isTrueText(scan.nil.value()) : isNil(e, namespaces_));
}

bool Reader::isAbsent(pugi::xml_node e, const Content& content, const AttributeScan& scan) {
  return isNilMarked(e, scan) || (content.empty() && scan.href == nullptr);
}

std::string_view Reader::text(const Content& content, Receiver receiver) {
  pugi::xml_node c = content.firstChild;
  // The usual case: text alone, or nothing (text of nothing but white space is only ever alone).
  if (!present(c)) return checkedText(visibleText(content.text, receiver));
  if (*content.text == '\0' && !present(c.next_sibling()) && isTextNode(c)) return checkedText(c.value());
  scratch_.assign(content.text);
  for (; present(c); c = c.next_sibling())
    if (isTextNode(c)) scratch_ += c.value();
  if (!isValidUtf8(scratch_)) throw ConversionError("The response holds text that is not valid UTF-8");
  return scratch_;
}

// Simple values are read from an element's text.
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

void Reader::readSimple(pugi::xml_node e, const TypeInfo& type, void* slot, bool inField) {
  if (type.kind == Kind::DateTime) {
    auto& dt = *static_cast<std::optional<DateTime>*>(slot);
    const Content content = contentOf(e);
    if (isAbsent(e, content, scanAttributes(e)))
      dt.reset();
    else
      dt = DateTime::parse(text(content, Receiver::Other));
    return;
  }
  // An element marked nil carries the zero value.
  // Only an empty element can be nil; checking its attributes costs more than this test.
  const Content content = contentOf(e);
  const bool nil = content.empty() && present(e.first_attribute()) && isNil(e, namespaces_);
  const std::string_view t =
      nil ? std::string_view{} : text(content, type.kind == Kind::String ? Receiver::String : Receiver::Other);
  if (withSimpleValue(type.kind, [&]<class V>() { storeText<V>(slot, t, nil); })) return;
  if (type.kind == Kind::Enum) {
    const std::string_view v = trimXmlSpace(t);
    const auto& names = type.enumInfo->names;
    for (std::size_t i = 0; i < names.size(); ++i)
      if (equalsIgnoreCase(names[i], v)) {
        type.enumInfo->set(slot, static_cast<int>(i));
        return;
      }
    if (inField && !nil) throw ConversionError("Ungültiges Eigenschaftselement: " + std::string(t));
    type.enumInfo->set(slot, 0);
  }
}

void Reader::readValue(pugi::xml_node e, const TypeInfo& type, void* slot, int depth, bool inField, bool inPlace) {
  switch (type.kind) {
    case Kind::Record:
      readRecord(e, type, slot, depth, inPlace);
      return;
    case Kind::List:
      readList(e, type, slot, depth);
      return;
    case Kind::Variant:
      enter(depth);
      *static_cast<Variant*>(slot) = readVariant(e, depth);
      return;
    default:
      readSimple(e, type, slot, inField);
      return;
  }
}

void Reader::readRecord(pugi::xml_node e, const TypeInfo& declared, void* slot, int depth, bool inPlace) {
  enter(depth);
  const RecordInfo& info = *declared.recordInfo;
  const AttributeScan own = scanAttributes(e, declared.xmlName);
  const pugi::xml_node t = target(e, own.href);
  const bool referenced = !same(t, e);
  const AttributeScan scan = referenced ? scanAttributes(t, declared.xmlName) : own;
  if (isAbsent(t, contentOf(t), scan)) {
    info.slotSet(slot, nullptr);
    return;
  }
  count();
  const TypeInfo* type = &declared;
  // Only when some attribute called "type" names another type than the declared one can the
  // record be of a derived type; only then is the attribute's namespace resolved.
  if (scan.maybeDerived) {
    const pugi::xml_attribute xt = xsiAttribute(t, "type", namespaces_);
    const QName qname = splitName(xt.value());
    if (present(xt) && qname.local != declared.xmlName) {
      const std::string_view ns = namespaces_.resolve(t, qname.prefix);
      if (const TypeInfo* found = catalogue_.find(ns, qname.local);
          found != nullptr && found->kind == Kind::Record && found->recordInfo->derivesFrom(declared))
        type = found;
    }
  }
  void* object = inPlace && type == &declared ? info.slotGet(slot) : nullptr;
  if (object == nullptr) {
    object = type->recordInfo->create();
    void* asDeclared = object;
    for (const TypeInfo* step = type; step != &declared; step = &step->recordInfo->base())
      asDeclared = step->recordInfo->toBase(asDeclared);
    info.slotSet(slot, asDeclared);  // the slot owns the record from here on
  }
  if (referenced) active_.push_back(t);
  readFields(t, *type, object, depth);
  if (referenced) active_.pop_back();
}

void Reader::readFields(pugi::xml_node e, const TypeInfo& type, void* object, int depth) {
  const auto& fields = type.recordInfo->fields;
  // Which fields were read: a word of bits for the usual record, a vector beyond 64 fields.
  std::uint64_t usedBits = 0;
  std::vector<bool> usedMore(fields.size() > 64 ? fields.size() : 0);
  auto used = [&](std::size_t i) { return i < 64 ? (usedBits >> i) & 1u : usedMore[i]; };
  auto markUsed = [&](std::size_t i) {
    if (i < 64)
      usedBits |= std::uint64_t{1} << i;
    else
      usedMore[i] = true;
  };
  std::size_t hint = 0;
  for (pugi::xml_node c = e.first_child(); present(c); c = c.next_sibling()) {
    // Only elements have names here (the parse keeps no comments or processing instructions),
    // and no field has an empty one: the name alone tells elements from text.
    const std::string_view name = c.name();
    if (name.empty()) continue;
    // Fields usually arrive in order: look from the one after the last match first.
    for (std::size_t k = 0; k < fields.size(); ++k) {
      const std::size_t i = hint + k < fields.size() ? hint + k : hint + k - fields.size();
      if (!used(i) && localIs(name, fields[i].wireName)) {
        markUsed(i);
        hint = i + 1;
        const TypeInfo& fieldType = fields[i].type();
        void* slot = fields[i].access(object);
        // Most fields hold a simple value: read it without the general dispatch.
        if (isSimple(fieldType.kind))
          readSimple(c, fieldType, slot, true);
        else
          readValue(c, fieldType, slot, depth + 1, true);
        break;
      }
    }
  }
}

void Reader::readList(pugi::xml_node e, const TypeInfo& type, void* slot, int depth) {
  enter(depth);
  const ListInfo& list = *type.listInfo;
  const pugi::xml_node t = target(e, scanAttributes(e).href);
  list.clear(slot);
  std::size_t n = 0;
  for (pugi::xml_node c = t.first_child(); present(c); c = c.next_sibling())
    if (c.type() == pugi::node_element) ++n;
  if (n == 0) return;
  if (n > budget_ - std::min(values_, budget_)) count();  // fails: the list alone is beyond the budget
  list.resize(slot, n);
  const TypeInfo& item = list.item();
  const bool referenced = !same(t, e);
  if (referenced) active_.push_back(t);
  std::size_t i = 0;
  for (pugi::xml_node c = t.first_child(); present(c); c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    count();
    readValue(c, item, list.at(slot, i++), depth + 1, false);
  }
  if (referenced) active_.pop_back();
}

// The row of the simple kinds an element's xsi:type names in the XML Schema namespace, or null
// (no xsi:type, another namespace, an unknown type: the text is read as text).
const SimpleKind* Reader::xsdType(pugi::xml_node e) {
  const pugi::xml_attribute xt = xsiAttribute(e, "type", namespaces_);
  if (!present(xt)) return nullptr;
  const QName qname = splitName(xt.value());
  const std::string_view ns = namespaces_.resolve(e, qname.prefix);
  if (ns != kXsdNamespace && ns != kXsd1999Namespace) return nullptr;
  return simpleKind(qname.local);
}

Variant Reader::readVariant(pugi::xml_node e, int depth) {
  count();
  const Content content = contentOf(e);
  const AttributeScan scan = scanAttributes(e);
  if (isNilMarked(e, scan)) return {};
  // Element children make a variant array (also a single "V", which a text reading would lose).
  if (hasElementChildren(e)) {
    Variant::Array items;
    for (pugi::xml_node c = e.first_child(); present(c); c = c.next_sibling())
      if (c.type() == pugi::node_element) {
        enter(depth + 1);
        items.push_back(readVariant(c, depth + 1));
      }
    return items;
  }
  const SimpleKind* row = xsdType(e);
  const Variant::Kind kind = row != nullptr ? row->readAs : Variant::Kind::String;
  // A variant typed xsd:string holds a string, white space and all; of any other type (or of
  // none), white space alone leaves it unassigned.
  const Receiver receiver = row != nullptr && kind == Variant::Kind::String ? Receiver::String : Receiver::Other;
  if (content.empty(receiver) && scan.href == nullptr) return {};
  const std::string_view t = text(content, receiver);
  Variant value;
  withSimpleValue(*simpleKind(kind), [&]<class V>() { value = parseWireText<V>(t); });
  return value;
}

// Parses and checks the envelope; visits Header and Body as they come.
template <class OnHeader, class OnBody>
void readEnvelope(std::string& text, OnHeader&& onHeader, OnBody&& onBody) {
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed =
      doc.load_buffer_inplace(text.data(), text.size(), kParseOptions | pugi::parse_doctype, pugi::encoding_auto);
  if (!parsed) {
    throw ResponseError(std::string("The response is not XML: ") + parsed.description() + " at offset " +
                        std::to_string(parsed.offset));
  }
  // SOAP forbids a DTD. Refusing it outright means no entity is ever expanded or fetched,
  // and no entity reference is taken for text.
  for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
    if (n.type() == pugi::node_doctype)
      throw ResponseError("The response carries a document type declaration, which SOAP does not allow");
  const pugi::xml_node env = doc.document_element();
  const std::string_view envNs = namespaceOf(env);
  const std::string_view envLocal = localName(nameOf(env));
  if (envLocal != "Envelope" || envNs != kEnvelopeNamespace)
    throw ResponseError("Dokumentelement " + std::string(kEnvelopeNamespace) + ":Envelope erwartet, " +
                        std::string(envNs) + ":" + std::string(envLocal) + " gefunden");
  if (!hasChildNodes(env)) throw ResponseError("Ungültige SOAP-Anforderung");
  bool sawHeader = false, sawBody = false;
  for (pugi::xml_node c = env.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    const std::string_view local = localName(nameOf(c));
    if (local == "Header") {
      if (sawHeader) throw ResponseError("Ungültige SOAP-Antwort");
      sawHeader = true;
      onHeader(c);
    } else if (local == "Body") {
      if (sawBody) throw ResponseError("Ungültige SOAP-Antwort");
      sawBody = true;
      onBody(c, text.size());
    }
  }
}

pugi::xml_node firstElement(pugi::xml_node n) {
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) return c;
  return {};
}

[[noreturn]] void throwFault(pugi::xml_node fault) {
  pugi::xml_node code, str, actor, detail;
  for (pugi::xml_node c = fault.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    const std::string_view local = localName(nameOf(c));
    if (equalsIgnoreCase(local, "faultcode"))
      code = c;
    else if (equalsIgnoreCase(local, "faultstring"))
      str = c;
    else if (equalsIgnoreCase(local, "faultactor"))
      actor = c;
    else if (equalsIgnoreCase(local, "detail"))
      detail = c;
  }
  auto part = [](pugi::xml_node e) { return visibleText(e.child_value(), Receiver::Other); };
  throw FaultError(part(str), part(code), part(actor), detail ? outerXml(detail) : "");
}

// A header block of a record the catalogue registers, read into the list; false for another.
bool readKnownHeader(pugi::xml_node block, const TypeCatalogue& catalogue, const ReadLimits& limits,
                     std::vector<ReceivedHeader>& headers) {
  const std::string_view local = localName(nameOf(block));
  const std::string_view ns = namespaceOf(block);
  const TypeInfo* match = nullptr;
  for (const TypeRef h : catalogue.headers)
    if (h().xmlName == local && h().xmlNamespace == ns) match = &h();
  if (match == nullptr) return false;
  ReceivedHeader received{AnyValue(*match)};
  void* object = match->recordInfo->create();
  match->recordInfo->slotSet(received.value.slot(), object);
  Reader(pugi::xml_node(), 0, catalogue, limits).readFields(block, *match, object, 1);
  headers.push_back(std::move(received));
  return true;
}

}  // namespace

void readResponse(std::string& body, const TypeCatalogue& catalogue, const ServiceInfo& service,
                  const OperationInfo& op, void* resultSlot, std::span<const Argument> args,
                  std::vector<ReceivedHeader>& headers, const ReadLimits& limits) {
  readEnvelope(
      body,
      [&](pugi::xml_node header) {
        for (pugi::xml_node block = header.first_child(); block; block = block.next_sibling()) {
          if (block.type() != pugi::node_element) continue;
          if (readKnownHeader(block, catalogue, limits, headers)) continue;
          const std::string_view local = localName(nameOf(block));
          for (pugi::xml_attribute a = block.first_attribute(); a; a = a.next_attribute())
            if (localName(a.name()) == "mustUnderstand" && isTrueText(a.value()))
              throw FaultError(
                  "SOAP-Header " + std::string(local) + " mit Attribut 'mustUnderstand' true wurde nicht behandelt",
                  "MustUnderstand", "", "");
        }
      },
      [&](pugi::xml_node bodyNode, std::size_t bytes) {
        const pugi::xml_node response = firstElement(bodyNode);
        if (!response) return;  // an empty Body: zero results
        if (localName(nameOf(response)) == "Fault") throwFault(response);
        Reader reader(bodyNode, bytes, catalogue, limits);
        pugi::xml_node resultElement;
        if (op.result != nullptr) {
          const TypeInfo& resultType = op.result();
          std::size_t elementCount = 0;
          for (pugi::xml_node c = response.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element) ++elementCount;
          if (elementCount == 1) {
            resultElement = firstElement(response);
          } else {
            for (pugi::xml_node c = response.first_child(); c && !resultElement; c = c.next_sibling()) {
              if (c.type() != pugi::node_element) continue;
              for (const std::string& name : service.resultNames)
                if (equalsIgnoreCase(localName(nameOf(c)), name)) {
                  resultElement = c;
                  break;
                }
            }
          }
          if (resultElement) {
            reader.readValue(resultElement, resultType, resultSlot, 1, false);
          } else if (resultType.kind != Kind::Record && resultType.kind != Kind::Variant) {
            throw ResponseError("SOAP-Antwortpaket: Ergebniselement erwartet, \"" + outerXml(response) + "\" gefunden");
          }
        }
        std::vector<bool> done(op.params.size());
        for (pugi::xml_node c = response.first_child(); c; c = c.next_sibling()) {
          if (c.type() != pugi::node_element || c == resultElement) continue;
          const std::string_view local = localName(nameOf(c));
          for (std::size_t i = 0; i < op.params.size(); ++i) {
            const ParamInfo& p = op.params[i];
            if (!done[i] && p.inOut && p.name == local && args[i].slot != nullptr) {
              done[i] = true;
              reader.readValue(c, p.type(), args[i].slot, 1, false, true);
              break;
            }
          }
        }
      });
}

namespace envelope {
namespace {

class ReadBodyElement final : public BodyElement {
 public:
  ReadBodyElement(pugi::xml_node element, Reader& reader) : element_(element), reader_(reader) {}
  [[nodiscard]] std::string_view localName() const override { return zel::localName(nameOf(element_)); }
  [[nodiscard]] std::string_view nameSpace() const override { return namespaceOf(element_); }
  bool readChild(std::string_view local, const TypeInfo& type, void* slot) override {
    for (pugi::xml_node c = element_.first_child(); c; c = c.next_sibling())
      if (c.type() == pugi::node_element && zel::localName(nameOf(c)) == local) {
        reader_.readValue(c, type, slot, 1, false);
        return true;
      }
    return false;
  }

 private:
  pugi::xml_node element_;
  Reader& reader_;
};

}  // namespace

void readBodyElement(std::string& text, const TypeCatalogue& catalogue, const ReadLimits& limits,
                     const std::function<void(BodyElement&)>& visit, std::vector<ReceivedHeader>* headers) {
  readEnvelope(
      text,
      [&](pugi::xml_node header) {
        if (headers == nullptr) return;
        for (pugi::xml_node block = header.first_child(); block; block = block.next_sibling())
          if (block.type() == pugi::node_element) readKnownHeader(block, catalogue, limits, *headers);
      },
      [&](pugi::xml_node bodyNode, std::size_t bytes) {
        const pugi::xml_node element = firstElement(bodyNode);
        if (!element) return;
        Reader reader(bodyNode, bytes, catalogue, limits);
        ReadBodyElement body(element, reader);
        visit(body);
      });
}

}  // namespace envelope

void readValueFromXml(std::string& xml, const TypeCatalogue& catalogue, const TypeInfo& type, void* slot,
                      const ReadLimits& limits) {
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer_inplace(xml.data(), xml.size(), kParseOptions);
  if (!parsed) throw ResponseError(std::string("The text is not XML: ") + parsed.description());
  Reader reader(doc, xml.size(), catalogue, limits);
  reader.readValue(doc.document_element(), type, slot, 1, false);
}

}  // namespace zel
