#include "SoapReader.h"

#include "Base64.h"
#include "Errors.h"
#include "Registry.h"
#include "ValueText.h"
#include "XmlText.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <unordered_map>

namespace zel {
namespace {

constexpr std::string_view kXsi1999Namespace = "http://www.w3.org/1999/XMLSchema-instance";
constexpr std::string_view kXsd1999Namespace = "http://www.w3.org/1999/XMLSchema";

// The parser's defaults less the white-space normalisation of attribute values: the attributes
// the reader looks at (href, id, xsi:type, xsi:nil) hold no white space worth normalising.
constexpr unsigned kParseOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol;

std::string_view nameOf(pugi::xml_node n) { return n.name(); }
std::string_view localName(std::string_view qname) {
  const auto colon = qname.find(':');
  return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}
std::string_view prefixOf(std::string_view qname) {
  const auto colon = qname.find(':');
  return colon == std::string_view::npos ? std::string_view{} : qname.substr(0, colon);
}

// The namespace a prefix stands for at a node; "xml" and undeclared prefixes give empty.
std::string_view resolvePrefix(pugi::xml_node node, std::string_view prefix) {
  for (pugi::xml_node n = node; n && n.type() == pugi::node_element; n = n.parent()) {
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
      const std::string_view name = a.name();
      if (prefix.empty() ? name == "xmlns"
                         : (name.size() == prefix.size() + 6 && name.starts_with("xmlns:") && name.substr(6) == prefix))
        return a.value();
    }
  }
  return {};
}

std::string_view namespaceOf(pugi::xml_node e) { return resolvePrefix(e, prefixOf(nameOf(e))); }

bool isXsi(std::string_view ns) { return ns == kXsiNamespace || ns == kXsi1999Namespace; }

// An attribute by namespace (empty: no namespace) and local name.
pugi::xml_attribute attributeNs(pugi::xml_node e, std::string_view local, bool xsi) {
  for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
    const std::string_view name = a.name();
    if (localName(name) != local) continue;
    const std::string_view prefix = prefixOf(name);
    if (!xsi) {
      if (prefix.empty()) return a;
      continue;
    }
    if (!prefix.empty() && isXsi(resolvePrefix(e, prefix))) return a;
  }
  return {};
}

// False when no attribute called "type" names another type than the declared one: then the
// record is the declared type whatever namespaces the attributes are in, and nothing needs
// resolving (the usual case, which costs a walk up the tree otherwise).
bool derivedTypeIsPossible(pugi::xml_node e, const TypeInfo& declared) {
  for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute())
    if (localName(a.name()) == "type" && localName(a.value()) != declared.xmlName) return true;
  return false;
}

bool isTrueText(std::string_view v) { return v == "1" || equalsIgnoreCase(v, "true"); }

std::string outerXml(pugi::xml_node n) {
  std::ostringstream s;
  n.print(s, "", pugi::format_raw);
  return s.str();
}

// "1".."9999999" without leading zeros as a number; 0 for anything else.
std::size_t smallNumber(std::string_view s) {
  if (s.empty() || s.size() > 7 || s[0] == '0') return 0;
  std::size_t n = 0;
  for (const char c : s) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + static_cast<std::size_t>(c - '0');
  }
  return n;
}

bool hasElementChildren(pugi::xml_node e) {
  for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) return true;
  return false;
}

class Reader {
 public:
  Reader(pugi::xml_node body, std::size_t bodyBytes, const ReadLimits& limits)
      : body_(body), limits_(limits), budget_(std::min(limits.maxValues, bodyBytes / 4 + 100'000)) {}

  void readValue(pugi::xml_node e, const TypeInfo& type, void* slot, int depth, bool inField, bool inPlace = false);
  void readFields(pugi::xml_node e, const TypeInfo& type, void* object, int depth);

 private:
  pugi::xml_node target(pugi::xml_node e);
  bool isAbsent(pugi::xml_node e);
  static bool isNil(pugi::xml_node e);
  std::string_view text(pugi::xml_node e);
  void readSimple(pugi::xml_node e, const TypeInfo& type, void* slot, bool inField);
  void readRecord(pugi::xml_node e, const TypeInfo& declared, void* slot, int depth, bool inPlace);
  void readList(pugi::xml_node e, const TypeInfo& type, void* slot, int depth);
  Variant readVariant(pugi::xml_node e, int depth);
  void count() {
    if (++values_ > budget_)
      throw ResponseError("The response holds more values than the client reads (" + std::to_string(budget_) + ")");
  }
  void enter(int depth) const {
    if (depth > limits_.maxDepth)
      throw ResponseError("The response nests values deeper than " + std::to_string(limits_.maxDepth) + " levels");
  }

  pugi::xml_node body_;
  const ReadLimits& limits_;
  std::size_t budget_;
  std::size_t values_ = 0;
  bool indexed_ = false;
  // Referenced elements by id: numbered ones (the usual "1", "2", ...) in a vector, others in a map.
  std::vector<pugi::xml_node> numberedIds_;
  std::unordered_map<std::string_view, pugi::xml_node> otherIds_;
  std::vector<pugi::xml_node> active_;  // referenced elements being read: a cycle guard
  std::string scratch_;
};

// The element a value stands in: itself, or the one its href "#n" names (Body children first,
// then the children of the Body's ancestors).
pugi::xml_node Reader::target(pugi::xml_node e) {
  const pugi::xml_attribute href = attributeNs(e, "href", false);
  if (!href) return e;
  const std::string_view ref = href.value();
  if (!ref.starts_with('#')) throw ResponseError("Unsupported reference \"" + std::string(ref) + "\"");
  if (!indexed_) {
    indexed_ = true;
    auto index = [&](pugi::xml_node parent) {
      for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        const pugi::xml_attribute id = attributeNs(c, "id", false);
        if (!id) continue;
        if (const std::size_t n = smallNumber(id.value()); n != 0) {
          if (n >= numberedIds_.size()) numberedIds_.resize(n + 1);
          if (!numberedIds_[n]) numberedIds_[n] = c;  // the first element with an id wins
        } else {
          otherIds_.try_emplace(id.value(), c);
        }
      }
    };
    if (body_) {
      index(body_);
      for (pugi::xml_node a = body_.parent(); a; a = a.parent()) index(a);
    }
  }
  pugi::xml_node found;
  if (const std::size_t n = smallNumber(ref.substr(1)); n != 0) {
    if (n < numberedIds_.size()) found = numberedIds_[n];
  } else if (const auto it = otherIds_.find(ref.substr(1)); it != otherIds_.end()) {
    found = it->second;
  }
  if (!found) throw ResponseError("The response refers to \"" + std::string(ref) + "\", which it does not hold");
  if (std::find(active_.begin(), active_.end(), found) != active_.end())
    throw ResponseError("The response holds a cyclic reference \"" + std::string(ref) + "\"");
  return found;
}

bool Reader::isNil(pugi::xml_node e) {
  for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
    const std::string_view name = a.name();
    const std::string_view local = localName(name);
    if ((local == "nil" || local == "null" || local == "NULL") && !prefixOf(name).empty() &&
        isXsi(resolvePrefix(e, prefixOf(name))))
      return isTrueText(a.value());
  }
  return false;
}

bool Reader::isAbsent(pugi::xml_node e) {
  return isNil(e) || (!e.first_child() && !attributeNs(e, "href", false));
}

std::string_view Reader::text(pugi::xml_node e) {
  // The parser passes bytes through unchecked; a caller must never receive broken UTF-8.
  auto checked = [](std::string_view t) {
    if (!isValidUtf8(t)) throw ConversionError("The response holds text that is not valid UTF-8");
    return t;
  };
  pugi::xml_node c = e.first_child();
  if (!c) return {};
  if (!c.next_sibling() && (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)) return checked(c.value());
  scratch_.clear();
  for (; c; c = c.next_sibling())
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) scratch_ += c.value();
  return checked(scratch_);
}

template <class T>
void store(void* slot, std::int64_t v) { *static_cast<T*>(slot) = static_cast<T>(v); }

void Reader::readSimple(pugi::xml_node e, const TypeInfo& type, void* slot, bool inField) {
  if (type.kind == Kind::DateTime) {
    auto& dt = *static_cast<std::optional<DateTime>*>(slot);
    if (isAbsent(e)) dt.reset();
    else dt = DateTime::parse(text(e));
    return;
  }
  // An element marked nil carries the zero value.
  // Only an empty element can be nil; checking its attributes costs more than this test.
  const bool nil = !e.first_child() && e.first_attribute() && isNil(e);
  const std::string_view t = nil ? std::string_view{} : text(e);
  switch (type.kind) {
    case Kind::Bool: *static_cast<bool*>(slot) = !nil && parseWireBoolean(t); return;
    case Kind::Int8: store<std::int8_t>(slot, nil ? 0 : parseWireInteger(t)); return;
    case Kind::UInt8: store<std::uint8_t>(slot, nil ? 0 : parseWireInteger(t)); return;
    case Kind::Int16: store<std::int16_t>(slot, nil ? 0 : parseWireInteger(t)); return;
    case Kind::UInt16: store<std::uint16_t>(slot, nil ? 0 : parseWireInteger(t)); return;
    case Kind::Int32: store<std::int32_t>(slot, nil ? 0 : parseWireInteger(t)); return;
    case Kind::UInt32: store<std::uint32_t>(slot, nil ? 0 : parseWireInteger(t)); return;
    case Kind::Int64: store<std::int64_t>(slot, nil ? 0 : parseWireInt64(t)); return;
    case Kind::Float32: *static_cast<float*>(slot) = nil ? 0.0f : static_cast<float>(parseWireFloat(t)); return;
    case Kind::Float64: *static_cast<double*>(slot) = nil ? 0.0 : parseWireFloat(t); return;
    case Kind::String: static_cast<std::string*>(slot)->assign(t); return;
    case Kind::Enum: {
      const std::string_view v = trimXmlSpace(t);
      const auto& names = type.enumInfo->names;
      for (std::size_t i = 0; i < names.size(); ++i)
        if (equalsIgnoreCase(names[i], v)) {
          type.enumInfo->set(slot, static_cast<int>(i));
          return;
        }
      if (inField && !nil) throw ConversionError("Ungültiges Eigenschaftselement: " + std::string(t));
      type.enumInfo->set(slot, 0);
      return;
    }
    default: return;
  }
}

void Reader::readValue(pugi::xml_node e, const TypeInfo& type, void* slot, int depth, bool inField, bool inPlace) {
  switch (type.kind) {
    case Kind::Record: readRecord(e, type, slot, depth, inPlace); return;
    case Kind::List: readList(e, type, slot, depth); return;
    case Kind::Variant:
      enter(depth);
      *static_cast<Variant*>(slot) = readVariant(e, depth);
      return;
    default: readSimple(e, type, slot, inField); return;
  }
}

void Reader::readRecord(pugi::xml_node e, const TypeInfo& declared, void* slot, int depth, bool inPlace) {
  enter(depth);
  const RecordInfo& info = *declared.recordInfo;
  const pugi::xml_node t = target(e);
  if (isAbsent(t)) {
    info.slotSet(slot, nullptr);
    return;
  }
  count();
  const TypeInfo* type = &declared;
  if (derivedTypeIsPossible(t, declared)) {
    const pugi::xml_attribute xt = attributeNs(t, "type", true);
    const std::string_view qname = xt.value();
    const std::string_view local = localName(qname);
    if (xt && local != declared.xmlName) {
      const std::string_view ns = resolvePrefix(t, prefixOf(qname));
      if (const TypeInfo* found = findRegisteredType(ns, local);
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
  const bool referenced = t != e;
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
    if (i < 64) usedBits |= std::uint64_t{1} << i;
    else usedMore[i] = true;
  };
  std::size_t hint = 0;
  for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    const char* qname = c.name();
    const char* colon = std::strchr(qname, ':');
    const char* local = colon != nullptr ? colon + 1 : qname;
    // Fields usually arrive in order: look from the one after the last match first.
    for (std::size_t k = 0; k < fields.size(); ++k) {
      const std::size_t i = (hint + k) % fields.size();
      const std::string_view wire = fields[i].wireName;
      if (!used(i) && std::strncmp(local, wire.data(), wire.size()) == 0 && local[wire.size()] == '\0') {
        markUsed(i);
        hint = i + 1;
        readValue(c, fields[i].type(), fields[i].access(object), depth + 1, true);
        break;
      }
    }
  }
}

void Reader::readList(pugi::xml_node e, const TypeInfo& type, void* slot, int depth) {
  enter(depth);
  const ListInfo& list = *type.listInfo;
  const pugi::xml_node t = target(e);
  list.clear(slot);
  std::size_t n = 0;
  for (pugi::xml_node c = t.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) ++n;
  if (n == 0) return;
  if (n > budget_ - std::min(values_, budget_)) count();  // fails: the list alone is beyond the budget
  list.resize(slot, n);
  const TypeInfo& item = list.item();
  const bool referenced = t != e;
  if (referenced) active_.push_back(t);
  std::size_t i = 0;
  for (pugi::xml_node c = t.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    count();
    readValue(c, item, list.at(slot, i++), depth + 1, false);
  }
  if (referenced) active_.pop_back();
}

Variant Reader::readVariant(pugi::xml_node e, int depth) {
  count();
  if (isAbsent(e)) return {};
  // Element children make a variant array (also a single "V", which a text reading would lose).
  if (hasElementChildren(e)) {
    Variant::Array items;
    for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling())
      if (c.type() == pugi::node_element) {
        enter(depth + 1);
        items.push_back(readVariant(c, depth + 1));
      }
    return items;
  }
  const std::string_view t = text(e);
  const pugi::xml_attribute xt = attributeNs(e, "type", true);
  if (!xt) return std::string(t);
  const std::string_view qname = xt.value();
  const std::string_view ns = resolvePrefix(e, prefixOf(qname));
  if (ns != kXsdNamespace && ns != kXsd1999Namespace) return std::string(t);
  const std::string_view local = localName(qname);
  if (local == "byte" || local == "unsignedByte" || local == "short" || local == "unsignedShort" || local == "int")
    return static_cast<std::int32_t>(parseWireInteger(t));
  if (local == "unsignedInt") return static_cast<std::uint32_t>(parseWireInteger(t));
  if (local == "long") return parseWireInt64(t);
  if (local == "float" || local == "double") return parseWireFloat(t);
  if (local == "dateTime") return DateTime::parse(t);
  if (local == "boolean") return parseWireBoolean(t);
  if (local == "base64Binary") return base64Decode(t);
  return std::string(t);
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
  if (!env.first_child()) throw ResponseError("Ungültige SOAP-Anforderung");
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
    if (equalsIgnoreCase(local, "faultcode")) code = c;
    else if (equalsIgnoreCase(local, "faultstring")) str = c;
    else if (equalsIgnoreCase(local, "faultactor")) actor = c;
    else if (equalsIgnoreCase(local, "detail")) detail = c;
  }
  throw FaultError(str.child_value(), code.child_value(), actor.child_value(), detail ? outerXml(detail) : "");
}

}  // namespace

void readResponse(std::string& body, const ServiceInfo& service, const OperationInfo& op, void* resultSlot,
                  std::span<const Argument> args, std::vector<ReceivedHeader>& headers, const ReadLimits& limits) {
  readEnvelope(
      body,
      [&](pugi::xml_node header) {
        for (pugi::xml_node block = header.first_child(); block; block = block.next_sibling()) {
          if (block.type() != pugi::node_element) continue;
          const std::string_view local = localName(nameOf(block));
          const std::string_view ns = namespaceOf(block);
          const TypeInfo* match = nullptr;
          for (const TypeRef h : allHeaderTypes())
            if (h().xmlName == local && h().xmlNamespace == ns) match = &h();
          if (match != nullptr) {
            ReceivedHeader received{AnyValue(*match)};
            void* object = match->recordInfo->create();
            match->recordInfo->slotSet(received.value.slot(), object);
            Reader(pugi::xml_node(), 0, limits).readFields(block, *match, object, 1);
            headers.push_back(std::move(received));
            continue;
          }
          for (pugi::xml_attribute a = block.first_attribute(); a; a = a.next_attribute())
            if (localName(a.name()) == "mustUnderstand" && isTrueText(a.value()))
              throw FaultError("SOAP-Header " + std::string(local) + " mit Attribut 'mustUnderstand' true wurde nicht behandelt",
                               "MustUnderstand", "", "");
        }
      },
      [&](pugi::xml_node bodyNode, std::size_t bytes) {
        const pugi::xml_node response = firstElement(bodyNode);
        if (!response) return;  // an empty Body: zero results
        if (localName(nameOf(response)) == "Fault") throwFault(response);
        Reader reader(bodyNode, bytes, limits);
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

ParsedRequest readRequest(std::string& body, const ServiceInfo& service, const ReadLimits& limits) {
  ParsedRequest request;
  readEnvelope(
      body, [](pugi::xml_node) {},
      [&](pugi::xml_node bodyNode, std::size_t bytes) {
        const pugi::xml_node opElement = firstElement(bodyNode);
        if (!opElement) return;
        request.operationName = localName(nameOf(opElement));
        request.operationNamespace = namespaceOf(opElement);
        request.operation = service.find(request.operationName);
        if (request.operation == nullptr) return;
        Reader reader(bodyNode, bytes, limits);
        for (const ParamInfo& p : request.operation->params) {
          AnyValue value(p.type());
          for (pugi::xml_node c = opElement.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element && localName(nameOf(c)) == p.wireName) {
              reader.readValue(c, p.type(), value.slot(), 1, false);
              break;
            }
          request.args.push_back(std::move(value));
        }
      });
  return request;
}

void readValueFromXml(std::string& xml, const TypeInfo& type, void* slot, const ReadLimits& limits) {
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer_inplace(xml.data(), xml.size(), kParseOptions);
  if (!parsed) throw ResponseError(std::string("The text is not XML: ") + parsed.description());
  Reader reader(doc, xml.size(), limits);
  reader.readValue(doc.document_element(), type, slot, 1, false);
}

}  // namespace zel
