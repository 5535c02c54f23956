/*
 * Builds the text of a SOAP envelope by appending to strings, with one ValueWriter per envelope
 * holding the prefix counter, the reference ids and the queue of records still to be written.
 * Header blocks come first, then the operation element with its parameters, where a record leaves
 * only an href and joins the queue. The queue is then emptied into elements beside the operation
 * element. The Body's start tag is written last and put before that content, because only then is
 * it known whether the types prefix has to be declared. The same path serves a body element whose
 * children come from a callback.
 */
#include "SoapWriter.h"

#include "SoapEnvelope.h"
#include "WireText.h"
#include "client/base/Errors.h"
#include "client/types/SimpleKinds.h"
#include "client/xml/XmlText.h"

#include <deque>
#include <unordered_map>

namespace zel {
namespace {

// Starts with a space so that it can follow an element name directly; both the Header and the Body
// carry it.
constexpr std::string_view kEncodingStyle = " SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"";

void appendQName(std::string& out, std::string_view prefix, std::string_view local) {
  out += prefix;
  out += ':';
  out += local;
}

// Two spaces a level: elements directly in the Body are at level 2 (four spaces), parameters at
// level 3 (six).
void indent(std::string& out, int level) { out.append(static_cast<std::size_t>(level) * 2, ' '); }

// Writes the values of one request or response. Records go by reference: numbered when first
// met, appended to the Body in that order, each object written once.
class ValueWriter {
 public:
  explicit ValueWriter(int firstPrefix) : nextPrefix_(firstPrefix) {}

  // One counter serves header namespaces, the operation and the types namespace, so no two
  // prefixes in an envelope clash. With one header namespace whose fields need no types prefix,
  // the header gets NS1, the operation NS2 and the types NS3.
  std::string newPrefix() { return "NS" + std::to_string(nextPrefix_++); }
  // The prefix of kTypesNamespace, made the first time a value needs it (declared on the Body).
  const std::string& typesPrefix() {
    if (typesPrefix_.empty()) typesPrefix_ = newPrefix();
    return typesPrefix_;
  }
  // Means something only once all content is written, since the prefix comes into being as a side
  // effect of writing values.
  [[nodiscard]] bool usedTypesPrefix() const { return !typesPrefix_.empty(); }

  void writeNamed(std::string& out, int level, std::string_view name, const TypeInfo& type, const void* slot);
  void writeRecordRef(std::string& out, int level, std::string_view name, const TypeInfo& type, const void* object);
  void writePendingRecords(std::string& out, int level);
  void writeFields(std::string& out, int level, const TypeInfo& type, const void* object);

 private:
  // A record that has been referred to but not yet written: type and object are the pair left
  // after the dynamic lookup, and id is the number its hrefs carry.
  struct Pending {
    const TypeInfo* type;
    const void* object;
    int id;
  };

  void qualifiedType(std::string& out, const TypeInfo& type);
  void writeSimpleText(std::string& out, const TypeInfo& type, const void* slot);
  void writeList(std::string& out, int level, std::string_view name, const TypeInfo& type, const void* slot);
  void writeVariant(std::string& out, int level, std::string_view name, const Variant& v);
  static void nil(std::string& out, int level, std::string_view name) {
    indent(out, level);
    out += '<';
    out += name;
    out += " xsi:nil=\"true\"/>\n";
  }

  int nextPrefix_;
  std::string typesPrefix_;
  int nextRef_ = 1;
  // Entries stay after a record is written. A record met again, even from inside itself, finds its
  // id and is not queued twice, which is what lets cyclic objects end.
  std::unordered_map<const void*, int> refIds_;
  std::deque<Pending> pending_;
};

// May create the types prefix, so a call has to come before the Body's start tag is written.
void ValueWriter::qualifiedType(std::string& out, const TypeInfo& type) {
  if (type.xmlNamespace == kXsdNamespace) {
    out += "xsd:";
  } else if (type.kind == Kind::List) {
    out += "SOAP-ENC:";
  } else {
    out += typesPrefix();
    out += ':';
  }
  out += type.xmlName;
}

// Appends the bare text of a value. A kind that is neither simple nor an enum adds nothing, and
// the caller sees that by the unchanged length.
void ValueWriter::writeSimpleText(std::string& out, const TypeInfo& type, const void* slot) {
  if (withSimpleValue(type.kind, [&]<class V>() { appendWireText(out, declaredValue<V>(slot)); })) return;
  if (type.kind == Kind::Enum) {
    const int ordinal = type.enumInfo->get(slot);
    // The ordinal indexes the name table: with three names 0 to 2 pass, while -1 and 3 throw.
    if (ordinal < 0 || static_cast<std::size_t>(ordinal) >= type.enumInfo->names.size())
      throw ConversionError("Value " + std::to_string(ordinal) + " is no enumerator of " + std::string(type.xmlName));
    out += type.enumInfo->names[static_cast<std::size_t>(ordinal)];
  }
}

void ValueWriter::writeNamed(std::string& out, int level, std::string_view name, const TypeInfo& type,
                             const void* slot) {
  switch (type.kind) {
    case Kind::Record:
      writeRecordRef(out, level, name, type, type.recordInfo->slotGet(slot));
      return;
    case Kind::List:
      writeList(out, level, name, type, slot);
      return;
    case Kind::Variant:
      writeVariant(out, level, name, *static_cast<const Variant*>(slot));
      return;
    case Kind::DateTime:
      // A DateTime slot is an optional; an empty one has no text to send and goes out as nil.
      if (!static_cast<const std::optional<DateTime>*>(slot)->has_value()) {
        nil(out, level, name);
        return;
      }
      break;
    default:
      break;
  }
  indent(out, level);
  out += '<';
  out += name;
  out += " xsi:type=\"";
  qualifiedType(out, type);
  // Marks the spot before the closing quote of xsi:type. If the value turns out to have no text,
  // the output is cut back to here and the element closes itself, so an empty string named a
  // becomes <a xsi:type="xsd:string"/>.
  const std::size_t beforeText = out.size();
  out += "\">";
  const std::size_t textStart = out.size();
  writeSimpleText(out, type, slot);
  if (out.size() == textStart) {
    out.resize(beforeText);
    out += "\"/>\n";
    return;
  }
  out += "</";
  out += name;
  out += ">\n";
}

void ValueWriter::writeRecordRef(std::string& out, int level, std::string_view name, const TypeInfo& type,
                                 const void* object) {
  if (object == nullptr) {
    nil(out, level, name);
    return;
  }
  const TypeInfo* actual = &type;
  // Type and address are both replaced before the id lookup: the record is then written with the
  // fields of its actual type, and its id hangs on the address that dynamic returns.
  if (type.recordInfo->dynamic != nullptr) {
    const auto [dynType, dynObject] = type.recordInfo->dynamic(object);
    actual = dynType;
    object = dynObject;
  }
  // try_emplace keeps an existing id, and nextRef_ advances only for a new object. Meeting A, B
  // and A again gives #1, #2 and #1, with two records queued.
  auto [it, isNew] = refIds_.try_emplace(object, nextRef_);
  if (isNew) {
    ++nextRef_;
    pending_.push_back({actual, object, it->second});
  }
  indent(out, level);
  out += '<';
  out += name;
  out += " href=\"#";
  appendInt(out, it->second);
  out += "\"/>\n";
}

void ValueWriter::writeFields(std::string& out, int level, const TypeInfo& type, const void* object) {
  for (const FieldInfo& f : type.recordInfo->fields)
    writeNamed(out, level, f.wireName, f.type(), f.access(const_cast<void*>(object)));
}

void ValueWriter::writePendingRecords(std::string& out, int level) {
  // Writing a record may meet further records; they join the end of the queue.
  while (!pending_.empty()) {
    // Copied and popped before its fields are written, because writing them can add to the same
    // queue.
    const Pending p = pending_.front();
    pending_.pop_front();
    // Record elements are named in the types namespace, so a single queued record is enough to
    // make the prefix exist.
    const std::string& prefix = typesPrefix();
    indent(out, level);
    out += '<';
    appendQName(out, prefix, p.type->xmlName);
    out += " id=\"";
    appendInt(out, p.id);
    out += "\" xsi:type=\"";
    appendQName(out, prefix, p.type->xmlName);
    if (p.type->recordInfo->fields.empty()) {
      out += "\"/>\n";
      continue;
    }
    out += "\">\n";
    writeFields(out, level + 1, *p.type, p.object);
    indent(out, level);
    out += "</";
    appendQName(out, prefix, p.type->xmlName);
    out += ">\n";
  }
}

// The item type and count go into arrayType, as in xsd:string[3], so the count must match the
// items written below. An empty list still states its type, with [0].
void ValueWriter::writeList(std::string& out, int level, std::string_view name, const TypeInfo& type,
                            const void* slot) {
  const ListInfo& list = *type.listInfo;
  const TypeInfo& item = list.item();
  const std::size_t count = list.size(slot);
  indent(out, level);
  out += '<';
  out += name;
  out += " xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"";
  qualifiedType(out, item);
  out += '[';
  appendInt(out, count);
  out += "]\"";
  if (count == 0) {
    out += "/>\n";
    return;
  }
  out += ">\n";
  auto* mutableSlot = const_cast<void*>(slot);
  for (std::size_t i = 0; i < count; ++i) {
    const void* itemSlot = list.at(mutableSlot, i);
    switch (item.kind) {
      case Kind::Record:
        writeRecordRef(out, level + 1, "item", item, item.recordInfo->slotGet(itemSlot));
        break;
      case Kind::Variant:
      case Kind::List:
        // Variants and nested lists carry type attributes of their own, which writeNamed adds.
        writeNamed(out, level + 1, "item", item, itemSlot);
        break;
      default:
        // Simple items have no xsi:type, since arrayType already names it. An empty string stays
        // as an item element without text, so the number of items still agrees with the count.
        indent(out, level + 1);
        if (item.kind == Kind::DateTime && !static_cast<const std::optional<DateTime>*>(itemSlot)->has_value()) {
          out += "<item xsi:nil=\"true\"/>\n";
          break;
        }
        out += "<item>";
        writeSimpleText(out, item, itemSlot);
        out += "</item>\n";
        break;
    }
  }
  indent(out, level);
  out += "</";
  out += name;
  out += ">\n";
}

// A variant's declared type says nothing of its content, so each scalar names its own XSD type.
// Arrays recurse with elements named V, and an unassigned or null item becomes a nil V, keeping
// its position.
void ValueWriter::writeVariant(std::string& out, int level, std::string_view name, const Variant& v) {
  using K = Variant::Kind;
  switch (v.kind()) {
    case K::Unassigned:
    case K::Null:
      nil(out, level, name);
      return;
    case K::Array: {
      const auto& items = *v.get<Variant::Array>();
      indent(out, level);
      out += '<';
      out += name;
      out += ' ';
      out += typesPrefix();
      out += ":VarArrayType=\"Variant\"";
      if (items.empty()) {
        out += "/>\n";
        return;
      }
      out += ">\n";
      for (const Variant& item : items) writeVariant(out, level + 1, "V", item);
      indent(out, level);
      out += "</";
      out += name;
      out += ">\n";
      return;
    }
    case K::ErrorCode:
      throw ConversionError("A variant holding an error code cannot be sent to the kernel");
    default:
      break;
  }
  // Every other alternative has a row: its XML type name and its text.
  indent(out, level);
  out += '<';
  out += name;
  out += " xsi:type=\"xsd:";
  out += simpleKind(v.kind())->xmlName;
  out += "\">";
  std::visit(
      [&]<class T>(const T& value) {
        // The visitor is compiled for every alternative; those handled by the switch above are
        // left out here so that appendWireText is not instantiated for them.
        if constexpr (!std::is_same_v<T, std::monostate> && !std::is_same_v<T, Variant::Null> &&
                      !std::is_same_v<T, Variant::Array> && !std::is_same_v<T, Variant::ErrorCode>)
          appendWireText(out, value);
      },
      v.storage());
  out += "</";
  out += name;
  out += ">\n";
}

// Call it only after content is complete, pending records included: a types prefix made later
// would be missing from the Body's start tag. It also closes the Envelope.
void writeEnvelopeBody(std::string& out, ValueWriter& values, std::string& content) {
  out += "  <SOAP-ENV:Body";
  out += kEncodingStyle;
  if (values.usedTypesPrefix()) {
    out += " xmlns:";
    out += values.typesPrefix();
    out += "=\"";
    out += kTypesNamespace;
    out += '"';
  }
  out += ">\n";
  out += content;
  out += "  </SOAP-ENV:Body>\n</SOAP-ENV:Envelope>\n";
}

// The operation (or response) element with its parameter values, then the records by reference.
std::string writeCall(ValueWriter& values, const std::string& prefix, std::string_view elementName,
                      std::string_view nameSpace, const auto& writeChildren) {
  std::string content;
  content.reserve(512);
  content += "    <";
  appendQName(content, prefix, elementName);
  content += " xmlns:";
  content += prefix;
  content += "=\"";
  content += nameSpace;
  content += '"';
  // The children are written straight into content, so whether there were any shows only in its
  // length; without any, the start tag is cut back to here and closed in itself.
  const std::size_t openEnd = content.size();
  content += ">\n";
  const std::size_t childrenStart = content.size();
  writeChildren(content);
  if (content.size() == childrenStart) {
    content.resize(openEnd);
    content += "/>\n";
  } else {
    content += "    </";
    appendQName(content, prefix, elementName);
    content += ">\n";
  }
  // Comes after the operation element is closed, so the records are its siblings. Records queued
  // while header fields were written come out here too.
  values.writePendingRecords(content, 2);
  return content;
}

// Gives the record only for a record parameter passed without a slot; any other argument yields
// null.
const void* argumentObject(const ParamInfo& p, const Argument& a) {
  if (p.type().kind == Kind::Record && a.slot == nullptr) return a.record;
  return nullptr;
}

}  // namespace

std::string writeRequest(const ServiceInfo& service, const OperationInfo& op, std::span<const Argument> args,
                         std::span<const HeaderOut> headers) {
  // The same writer serves headers and body, so prefixes and record ids run on from one to the
  // other. The args are indexed by parameter position and must hold an entry for each of
  // op.params, in that order.
  ValueWriter values(1);
  std::string out;
  out.reserve(1024);
  out += envelope::kStart;
  if (!headers.empty()) {
    // Each header namespace gets its prefix on the Header element.
    std::vector<std::pair<std::string_view, std::string>> prefixes;
    // The returned reference points into the vector, and a later call that adds a namespace may
    // move it; each loop round is done with its prefix before asking for the next.
    auto prefixFor = [&](std::string_view ns) -> const std::string& {
      for (auto& [n, p] : prefixes)
        if (n == ns) return p;
      prefixes.emplace_back(ns, values.newPrefix());
      return prefixes.back().second;
    };
    // Built apart from out, because the Header's start tag has to declare prefixes that are only
    // found while going through the headers.
    std::string blocks;
    for (const HeaderOut& h : headers) {
      const std::string& prefix = prefixFor(h.type->xmlNamespace);
      indent(blocks, 2);
      blocks += '<';
      appendQName(blocks, prefix, h.type->xmlName);
      blocks += " xsi:type=\"";
      appendQName(blocks, prefix, h.type->xmlName);
      blocks += '"';
      // These attributes need the SoapHeader part of the object; where the type offers no such
      // access, or it yields null, the block goes without them.
      if (const SoapHeader* sh = h.type->recordInfo->header ? h.type->recordInfo->header(h.object) : nullptr) {
        if (sh->MustUnderstand) blocks += " SOAP-ENV:mustUnderstand=\"1\"";
        if (!sh->Actor.empty()) {
          blocks += " SOAP-ENV:actor=\"";
          appendXmlAttribute(blocks, sh->Actor);
          blocks += '"';
        }
      }
      blocks += ">\n";
      // A header's own fields stand inside its block rather than behind an href, but a record
      // among those fields is still queued and written in the Body.
      values.writeFields(blocks, 3, *h.type, h.object);
      indent(blocks, 2);
      blocks += "</";
      appendQName(blocks, prefix, h.type->xmlName);
      blocks += ">\n";
    }
    out += "  <SOAP-ENV:Header";
    out += kEncodingStyle;
    for (const auto& [ns, prefix] : prefixes) {
      out += " xmlns:";
      out += prefix;
      out += "=\"";
      out += ns;
      out += '"';
    }
    out += ">\n";
    out += blocks;
    out += "  </SOAP-ENV:Header>\n";
  }
  const std::string opPrefix = values.newPrefix();
  std::string content = writeCall(values, opPrefix, op.name, service.nameSpace, [&](std::string& c) {
    for (std::size_t i = 0; i < op.params.size(); ++i) {
      const ParamInfo& p = op.params[i];
      const TypeInfo& type = p.type();
      // A record argument without a slot is handed over as the object itself; with a slot,
      // writeNamed fetches the object through slotGet.
      if (type.kind == Kind::Record && args[i].slot == nullptr)
        values.writeRecordRef(c, 3, p.wireName, type, argumentObject(p, args[i]));
      else
        values.writeNamed(c, 3, p.wireName, type, args[i].slot);
    }
  });
  writeEnvelopeBody(out, values, content);
  return out;
}

namespace envelope {
namespace {

// Lets a callback add values without seeing ValueWriter. It holds references to the writer and the
// content string, so it must not be used after fill returns.
class WriteValues final : public ValueOut {
 public:
  WriteValues(ValueWriter& values, std::string& out) : values_(values), out_(out) {}
  void write(std::string_view name, const TypeInfo& type, const void* slot) override {
    values_.writeNamed(out_, 3, name, type, slot);
  }

 private:
  ValueWriter& values_;
  std::string& out_;
};

}  // namespace

// Writes an envelope without a Header. The element takes NS1 and the types prefix, if a value
// needs one, NS2; a fill that writes nothing leaves a self-closed element.
std::string writeBodyElement(std::string_view elementName, std::string_view nameSpace,
                             const std::function<void(ValueOut&)>& fill) {
  ValueWriter values(1);
  std::string out;
  out.reserve(1024);
  out += kStart;
  const std::string prefix = values.newPrefix();
  std::string content = writeCall(values, prefix, elementName, nameSpace, [&](std::string& c) {
    WriteValues named(values, c);
    fill(named);
  });
  writeEnvelopeBody(out, values, content);
  return out;
}

}  // namespace envelope

}  // namespace zel
