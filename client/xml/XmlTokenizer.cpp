#include "XmlTokenizer.h"

#include "NamespaceScope.h"
#include "client/base/ShortEqual.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <optional>
#include <vector>

namespace zel {
namespace {

// Byte classes.
enum : std::uint8_t {
  kSpace = 1,       // ' ', '\t', '\r', '\n'
  kNameStart = 2,   // a letter, '_', ':', any byte >= 0x80
  kName = 4,        // kNameStart, digits, '-', '.'
  kTextStop = 8,    // what ends plain text: '<', '&', '\r', ']', a control character
  kValueStop = 16,  // what ends a plain attribute value: quotes, '&', '<', white space but ' ', a control character
  kIndent = 32,     // white space that needs no normalising: ' ', '\t', '\n'
  kForbidden = 64,  // a control character XML does not allow anywhere (NUL included)
  kPlainName = 128  // kName but ':'
};

constexpr std::array<std::uint8_t, 256> kClasses = [] {
  std::array<std::uint8_t, 256> t{};
  for (const unsigned char c : {' ', '\t', '\r', '\n'}) t[c] |= kSpace;
  for (const unsigned char c : {' ', '\t', '\n'}) t[c] |= kIndent;
  for (int c = 0; c < 256; ++c) {
    const bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
    if (start) t[c] |= kNameStart | kName;
    if ((c >= '0' && c <= '9') || c == '-' || c == '.') t[c] |= kName;
    if ((t[c] & kName) != 0 && c != ':') t[c] |= kPlainName;
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') t[c] |= kForbidden | kTextStop | kValueStop;
  }
  for (const unsigned char c : {'<', '&', '\r', ']'}) t[c] |= kTextStop;
  for (const unsigned char c : {'"', '\'', '&', '<', '\r', '\t', '\n'}) t[c] |= kValueStop;
  return t;
}();

bool is(char c, std::uint8_t cls) { return (kClasses[static_cast<unsigned char>(c)] & cls) != 0; }
bool isSpace(char c) { return is(c, kSpace); }

constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

// A character XML lets a document hold.
bool isXmlChar(std::uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// "xmlns" declares the default namespace, "xmlns:p" the prefix p.
[[gnu::always_inline]] inline bool isDeclaration(std::string_view name) {
  return name.size() >= 5 && name[0] == 'x' && name.starts_with("xmlns") && (name.size() == 5 || name[5] == ':');
}

// A name's colons, noted while it is scanned, so that its prefix is found without a second pass.
struct Colons {
  std::size_t first = std::string_view::npos;
  bool more = false;  // a second colon: not a qualified name
};

// The end of the name that starts at s, and its colons.
[[gnu::always_inline]] inline const char* scanName(const char* s, const char* end, Colons& colons) {
  const char* start = s;
  while (s < end && is(*s, kPlainName)) ++s;
  while (s < end && *s == ':') {
    if (colons.first == std::string_view::npos)
      colons.first = static_cast<std::size_t>(s - start);
    else
      colons.more = true;
    ++s;
    while (s < end && is(*s, kPlainName)) ++s;
  }
  return s;
}

// The attributes of the tag being read, with each one's colons. The slots are kept from tag to
// tag and only grow, so that adding an attribute is a store, not a call.
class TagAttributes {
 public:
  void clear() { size_ = 0; }
  [[gnu::always_inline]] void add(std::string_view name, std::string_view value, Colons colons) {
    if (size_ == slots_.size()) {
      slots_.resize(size_ + 8);
      colons_.resize(size_ + 8);
    }
    slots_[size_] = {name, value};
    colons_[size_] = colons;
    ++size_;
  }
  [[nodiscard]] std::size_t size() const { return size_; }
  XmlAttribute& operator[](std::size_t i) { return slots_[i]; }
  const XmlAttribute& operator[](std::size_t i) const { return slots_[i]; }
  [[nodiscard]] Colons colonsOf(std::size_t i) const { return colons_[i]; }
  [[nodiscard]] std::span<const XmlAttribute> all() const { return {slots_.data(), size_}; }
  [[nodiscard]] const XmlAttribute* begin() const { return slots_.data(); }
  [[nodiscard]] const XmlAttribute* end() const { return slots_.data() + size_; }

 private:
  std::vector<XmlAttribute> slots_;
  std::vector<Colons> colons_;
  std::size_t size_ = 0;
};

// A prefix found bound, kept by value (the bytes it was read from are gone by the next tag) and
// compared without a call: prefixes are short, and longer ones are not kept.
class KnownPrefix {
 public:
  bool is(std::string_view prefix) const {
    if (prefix.size() != size_) return false;
    for (std::size_t i = 0; i < size_; ++i)
      if (prefix[i] != bytes_[i]) return false;
    return true;
  }
  void set(std::string_view prefix) {
    size_ = prefix.size() <= bytes_.size() ? prefix.size() : kNone;
    if (size_ != kNone) std::copy(prefix.begin(), prefix.end(), bytes_.begin());
  }
  void clear() { size_ = kNone; }

 private:
  static constexpr std::size_t kNone = ~std::size_t{0};
  std::array<char, 16> bytes_{};
  std::size_t size_ = kNone;
};

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

enum class Encoding : std::uint8_t { Utf8, Latin1, Utf16Le, Utf16Be, Utf32Le, Utf32Be };

// The encoding as the XML declaration names it: ISO-8859-1 or latin1 (case-insensitive), or
// anything else (UTF-8). Empty when the bytes seen so far cannot tell yet. Reads no further
// than the encoding's value: the rest of the declaration is checked where it is tokenized.
std::optional<bool> declaresLatin1(std::string_view d, bool final) {
  const std::optional<bool> more = final ? std::optional<bool>(false) : std::nullopt;
  if (d.size() < 6) return more;
  if (d.substr(0, 5) != "<?xml" || !isSpace(d[5])) return false;
  for (std::size_t i = 6; i + 1 < d.size(); ++i) {
    if (d[i] == '?') return false;
    if (d[i] != 'e' || d[i + 1] != 'n') continue;
    std::size_t at = i;
    for (const char c : std::string_view("encoding")) {
      if (at >= d.size()) return more;
      if (d[at++] != c) return false;
    }
    while (at < d.size() && isSpace(d[at])) ++at;
    if (at >= d.size()) return more;
    if (d[at++] != '=') return false;
    while (at < d.size() && isSpace(d[at])) ++at;
    if (at >= d.size()) return more;
    const char quote = d[at] == '"' ? '"' : '\'';
    if (d[at++] != quote) return false;
    const std::size_t start = at;
    while (at < d.size() && is(d[at], kName)) ++at;
    if (at >= d.size()) return more;
    if (d[at] != quote) return false;
    const std::string_view name = d.substr(start, at - start);
    const auto lower = [](char c) { return static_cast<char>(c | ' '); };
    if (name.size() == 10)
      return lower(name[0]) == 'i' && lower(name[1]) == 's' && lower(name[2]) == 'o' && name.substr(3) == "-8859-1";
    if (name.size() == 6)
      return lower(name[0]) == 'l' && lower(name[1]) == 'a' && lower(name[2]) == 't' && lower(name[3]) == 'i' &&
             lower(name[4]) == 'n' && name[5] == '1';
    return false;
  }
  return more;
}

// The encoding of a document from its first bytes (byte order marks, the first characters in
// the wider encodings, the XML declaration). Empty when more bytes are needed to tell.
std::optional<Encoding> detectEncoding(std::string_view d, bool final) {
  if (d.size() < 4) return final ? std::optional(Encoding::Utf8) : std::nullopt;
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(d[i]); };
  const unsigned d0 = b(0), d1 = b(1), d2 = b(2), d3 = b(3);
  // Byte order marks first, then '<' (and "<?") as the wider encodings write it.
  if (d0 == 0 && d1 == 0 && d2 == 0xFE && d3 == 0xFF) return Encoding::Utf32Be;
  if (d0 == 0xFF && d1 == 0xFE && d2 == 0 && d3 == 0) return Encoding::Utf32Le;
  if (d0 == 0xFE && d1 == 0xFF) return Encoding::Utf16Be;
  if (d0 == 0xFF && d1 == 0xFE) return Encoding::Utf16Le;
  if (d0 == 0xEF && d1 == 0xBB && d2 == 0xBF) return Encoding::Utf8;
  if (d0 == 0 && d1 == 0 && d2 == 0 && d3 == '<') return Encoding::Utf32Be;
  if (d0 == '<' && d1 == 0 && d2 == 0 && d3 == 0) return Encoding::Utf32Le;
  if (d0 == 0 && d1 == '<') return Encoding::Utf16Be;
  if (d0 == '<' && d1 == 0) return Encoding::Utf16Le;
  if (d.substr(0, 4) != "<?xm") return Encoding::Utf8;
  const std::optional<bool> latin1 = declaresLatin1(d, final);
  if (!latin1) return std::nullopt;
  return *latin1 ? Encoding::Latin1 : Encoding::Utf8;
}

// A character's code as UTF-8.
void appendUtf8(std::string& out, std::uint32_t c) {
  const auto byte = [](std::uint32_t v) { return static_cast<char>(static_cast<std::uint8_t>(v)); };
  if (c < 0x80) {
    out += byte(c);
  } else if (c < 0x800) {
    const char s[] = {byte(0xC0 | (c >> 6)), byte(0x80 | (c & 0x3F))};
    out.append(s, 2);
  } else if (c < 0x10000) {
    const char s[] = {byte(0xE0 | (c >> 12)), byte(0x80 | ((c >> 6) & 0x3F)), byte(0x80 | (c & 0x3F))};
    out.append(s, 3);
  } else {
    const char s[] = {byte(0xF0 | (c >> 18)), byte(0x80 | ((c >> 12) & 0x3F)), byte(0x80 | ((c >> 6) & 0x3F)),
                      byte(0x80 | (c & 0x3F))};
    out.append(s, 4);
  }
}

// A digit's value in the given radix (10 or 16, hex digits in either case), or -1.
int digitValue(char c, unsigned radix) {
  if (static_cast<unsigned>(c - '0') <= 9) return c - '0';
  const unsigned letter = static_cast<unsigned>((c | ' ') - 'a');
  return radix == 16 && letter <= 5 ? static_cast<int>(letter) + 10 : -1;
}

// An open element: where its name starts in the names of the open elements, and what it holds
// so far (its first text is its value, later text and every element and CDATA are children;
// white space is kept only where no child came before it).
struct Open {
  std::size_t nameStart;
  bool hasText = false;
  bool hasChild = false;
  bool declares = false;  // namespaces: its end leaves a level of the scope
};

constexpr std::string_view kStartTag = "a start tag";

}  // namespace

struct XmlTokenizer::State {
  State(XmlHandler& h, const XmlLimits& l) : handler(h), limits(l) {}

  XmlHandler& handler;
  const XmlLimits limits;

  // Before the encoding is known: the first bytes, held until they tell.
  std::optional<Encoding> encoding;
  std::string head;
  std::size_t detectAt = 4;
  std::string converted;   // a piece turned into UTF-8
  std::string carry;       // UTF-16 or UTF-32: the bytes of a code unit cut at the end of a piece
  std::uint32_t lead = 0;  // UTF-16: a lead surrogate waiting for its trail

  // The incomplete token at the end of the last piece, and when to try it again: only once it
  // has grown enough, so that a token arriving in many small pieces is not rescanned for each.
  std::string buffer;
  std::size_t retryAt = 0;
  std::uint64_t base = 0;       // offset in the UTF-8 text of what is parsed next
  std::uint64_t textStart = 0;  // offset after the byte order mark: where an XML declaration may stand
  bool atStart = true;          // a byte order mark may come
  bool sawElement = false;
  bool sawDoctype = false;
  bool finished = false;
  std::optional<XmlSyntaxError> error;

  std::string names;  // the names of the open elements, one after another
  std::vector<Open> open;
  NamespaceScope scope;      // the prefixes bound where the tokenizer is
  bool declares = false;     // the start tag being read declares namespaces
  KnownPrefix lastBound[2];  // the last two prefixes found bound, while the scope's generation is still
  std::uint64_t lastBoundGeneration = ~std::uint64_t{0};

  TagAttributes attributes;
  struct Decoded {
    std::size_t index, start, size;
  };
  std::vector<Decoded> decodedValues;  // attribute values in scratch, placed when the tag is done
  std::string scratch;

  // The piece being parsed, and the token in it being read (null: text outside the elements,
  // which is passed over as it comes and held nowhere).
  const char* begin = nullptr;
  const char* end = nullptr;
  const char* token = nullptr;
  bool final = false;

  // Malformed XML at `at`. Found beyond the limit on a token's size, it is that limit passed:
  // bytes arriving in pieces would have passed it before they showed the fault.
  [[noreturn]] void fail(std::string description, const char* at) const {
    bounded(token, at);
    throw XmlSyntaxError{std::move(description), offsetOf(at)};
  }
  // A limit passed: what it bounds, and the bound.
  [[noreturn]] void passed(std::string_view what, std::size_t limit, const char* at) const {
    bounded(token, at);
    throw XmlSyntaxError{std::string(what) + " (the limit is " + std::to_string(limit) + ")", offsetOf(at), true};
  }
  // A token (a piece of markup or a run of text) from tokenStart reaches `to`: no longer than the
  // limit, however the bytes arrive.
  void bounded(const char* tokenStart, const char* to) const {
    if (tokenStart != nullptr && static_cast<std::size_t>(to - tokenStart) > limits.maxTokenBytes)
      throw XmlSyntaxError{"A piece of markup or a run of text too long (the limit is " +
                               std::to_string(limits.maxTokenBytes) + " bytes)",
                           offsetOf(tokenStart), true};
  }
  // The bytes end inside a token: wait for more, or at the end of the document fail.
  const char* more(const char* tokenStart, std::string_view what) const {
    bounded(tokenStart, end);
    if (!final) return nullptr;
    fail("Unexpected end of data inside " + std::string(what), tokenStart);
  }
  std::string_view topName() const { return std::string_view(names).substr(open.back().nameStart); }
  bool afterRoot() const { return sawElement && open.empty(); }
  std::uint64_t offsetOf(const char* p) const { return base + static_cast<std::uint64_t>(p - begin); }

  void feed(std::string_view bytes);
  void finish();
  void feedDecoded(std::string_view bytes);
  void convertWide(std::string_view bytes);
  void addWideUnit(std::uint32_t unit);
  void feedUtf8(std::string_view piece);

  std::size_t parse(const char* from, const char* to, bool atEnd);

  const char* text(const char* p);
  void checkText(const char* p, const char* stop) const;
  const char* topLevelText(const char* p);
  const char* markup(const char* p);
  const char* startTag(const char* p);
  [[gnu::always_inline]] inline const char* attributeList(const char* tag, const char* s, bool& empty);
  [[gnu::always_inline]] inline const char* attribute(const char* tag, const char* s);
  void checkNames(std::string_view element, Colons elementColons);
  void checkDeclaration(const XmlAttribute& a) const;
  [[gnu::always_inline]] inline void checkQualifiedName(std::string_view qname, Colons colons, bool element);
  void checkDuplicates() const;
  const char* endTag(const char* p);
  const char* processingInstruction(const char* p);
  void xmlDeclaration(const char* s, const char* close) const;
  const char* exclamation(const char* p);
  const char* comment(const char* p);
  const char* cdata(const char* p);
  const char* doctype(const char* p);
  const char* doctypeItem(const char* p, const char* decl);
  const char* doctypeIgnore(const char* p, const char* decl);
  const char* scanFor(const char* p, std::string_view terminator, const char* tokenStart, std::string_view what);

  void appendDecoded(std::string& out, const char* p, const char* stop, bool attribute) const;
  const char* appendReference(std::string& out, const char* p, const char* stop) const;
  void addText(std::string_view value, XmlTextKind kind);
};

void XmlTokenizer::State::feed(std::string_view bytes) {
  if (!encoding) {
    if (head.empty() && bytes.size() >= detectAt) {
      encoding = detectEncoding(bytes, false);
      if (encoding) return feedDecoded(bytes);
    }
    head.append(bytes);
    if (head.size() < detectAt) return;
    encoding = detectEncoding(head, false);
    if (!encoding) {
      detectAt = 2 * head.size();
      return;
    }
    const std::string held = std::move(head);
    head.clear();
    return feedDecoded(held);
  }
  feedDecoded(bytes);
}

void XmlTokenizer::State::feedDecoded(std::string_view bytes) {
  switch (*encoding) {
    case Encoding::Utf8:
      return feedUtf8(bytes);
    case Encoding::Latin1:
      converted.clear();
      for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
          converted += c;
        } else {
          converted += static_cast<char>(0xC0 | (b >> 6));
          converted += static_cast<char>(0x80 | (b & 0x3F));
        }
      }
      return feedUtf8(converted);
    default:
      convertWide(bytes);
      return feedUtf8(converted);
  }
}

// UTF-16 and UTF-32 into UTF-8, as the whole-document parse converted them: a surrogate
// without its partner is left out, and so is a code unit cut off at the end of the document.
void XmlTokenizer::State::convertWide(std::string_view bytes) {
  converted.clear();
  const bool wide = *encoding == Encoding::Utf32Le || *encoding == Encoding::Utf32Be;
  const bool bigEndian = *encoding == Encoding::Utf16Be || *encoding == Encoding::Utf32Be;
  const std::size_t size = wide ? 4 : 2;
  const auto read = [&](const char* p) {
    std::uint32_t u = 0;
    for (std::size_t i = 0; i < size; ++i) u = (u << 8) | static_cast<unsigned char>(p[bigEndian ? i : size - 1 - i]);
    return u;
  };
  std::size_t i = 0;
  if (!carry.empty()) {
    while (carry.size() < size && i < bytes.size()) carry += bytes[i++];
    if (carry.size() < size) return;
    addWideUnit(read(carry.data()));
    carry.clear();
  }
  for (; i + size <= bytes.size(); i += size) addWideUnit(read(bytes.data() + i));
  carry.assign(bytes.substr(i));
}

void XmlTokenizer::State::addWideUnit(std::uint32_t unit) {
  if (*encoding == Encoding::Utf32Le || *encoding == Encoding::Utf32Be) return appendUtf8(converted, unit);
  if (lead != 0) {
    const std::uint32_t first = lead;
    lead = 0;
    if (unit - 0xDC00 < 0x400) return appendUtf8(converted, 0x10000 + ((first & 0x3FF) << 10) + (unit & 0x3FF));
  }
  if (unit < 0xD800 || unit - 0xE000 < 0x2000)
    appendUtf8(converted, unit);
  else if (unit - 0xD800 < 0x400)
    lead = unit;
}

void XmlTokenizer::State::feedUtf8(std::string_view piece) {
  while (!piece.empty()) {
    if (buffer.empty()) {
      const std::size_t used = parse(piece.data(), piece.data() + piece.size(), false);
      base += used;
      buffer.assign(piece.substr(used));
      retryAt = 2 * buffer.size() + 64;
      return;
    }
    const std::size_t old = buffer.size();
    if (old + piece.size() < retryAt) {
      buffer.append(piece);
      return;
    }

    const std::size_t take = retryAt - old;
    buffer.append(piece.substr(0, take));
    piece.remove_prefix(take);
    const std::size_t used = parse(buffer.data(), buffer.data() + buffer.size(), false);
    base += used;
    if (used >= old) {
      // The held token is done: go on in the piece itself, from where the parse stopped.
      const std::size_t back = buffer.size() - used;
      buffer.clear();
      piece = std::string_view(piece.data() - back, piece.size() + back);
      continue;
    }
    buffer.erase(0, used);
    retryAt = 2 * buffer.size() + 64;
  }
}

void XmlTokenizer::State::finish() {
  if (!encoding) {
    encoding = detectEncoding(head, true);
    const std::string held = std::move(head);
    head.clear();
    feedDecoded(held);
  }
  parse(buffer.data(), buffer.data() + buffer.size(), true);
  base += buffer.size();
  buffer.clear();
  if (!open.empty()) {
    throw XmlSyntaxError{"Unexpected end of data: element <" + std::string(topName()) + "> is not closed", base};
  }
  if (!sawElement) throw XmlSyntaxError{"No document element found", base};
}

std::size_t XmlTokenizer::State::parse(const char* from, const char* to, bool atEnd) {
  begin = from;
  end = to;
  final = atEnd;
  const char* p = from;
  if (atStart) {
    const std::size_t n = std::min<std::size_t>(3, static_cast<std::size_t>(to - from));
    if (std::string_view(from, n) == kUtf8Bom.substr(0, n)) {
      if (n < 3 && !atEnd) return 0;
      if (n == 3) p += 3;
    }
    textStart = offsetOf(p);
    atStart = false;
  }
  while (p < end) {
    // Without a branch of its own: markup and text alternate.
    token = (*p == '<') | !open.empty() ? p : nullptr;
    const char* next = *p == '<' ? markup(p) : open.empty() ? topLevelText(p) : text(p);
    if (next == nullptr) break;
    if (token != nullptr) bounded(token, next);
    p = next;
  }
  return static_cast<std::size_t>(p - from);
}

void XmlTokenizer::State::addText(std::string_view value, XmlTextKind kind) {
  Open& e = open.back();
  if (kind == XmlTextKind::Text && !e.hasText && !e.hasChild)
    e.hasText = true;
  else
    e.hasChild = true;
  // An empty CDATA section is still a child node: it makes a record present.
  if (!value.empty() || kind == XmlTextKind::CData) handler.text(value, kind);
}

// Character data inside an element, up to the next '<'.
const char* XmlTokenizer::State::text(const char* p) {
  // Leading white space first: most runs between tags are nothing else (indentation).
  const char* q = p;
  while (q < end && is(*q, kIndent)) ++q;
  const char* blankEnd = q;
  while (q < end && !is(*q, kTextStop)) ++q;
  const bool plain = q < end && *q == '<';
  const char* lt = q;
  if (!plain) {
    lt = static_cast<const char*>(std::memchr(q, '<', static_cast<std::size_t>(end - q)));
    bounded(p, lt != nullptr ? lt : end);
    if (lt == nullptr && !final) return nullptr;
    checkText(q, lt != nullptr ? lt : end);
    if (lt == nullptr) fail("Unexpected end of data: element <" + std::string(topName()) + "> is not closed", end);
  }
  if (plain) bounded(p, lt);
  const char* s = blankEnd;
  while (s < lt && isSpace(*s)) ++s;
  if (s == lt) {
    // Nothing but white space: kept only right before an end tag, with no child before it.
    if (lt + 1 == end) return final ? lt : nullptr;
    if (lt[1] != '/' || open.back().hasChild) return lt;
  }
  if (plain) {
    addText(std::string_view(p, static_cast<std::size_t>(lt - p)), XmlTextKind::Text);
  } else {
    scratch.clear();
    appendDecoded(scratch, p, lt, false);
    addText(scratch, XmlTextKind::Text);
  }
  return lt;
}

// A run of text holds no character XML forbids, and no "]]>".
void XmlTokenizer::State::checkText(const char* p, const char* stop) const {
  for (; p < stop; ++p) {
    if (is(*p, kForbidden))
      fail("A control character XML does not allow in the text of element <" + std::string(topName()) + ">", p);
    if (*p == ']' && stop - p >= 3 && p[1] == ']' && p[2] == '>') fail("\"]]>\" in text, outside a CDATA section", p);
  }
}

// Outside the document element only white space may stand between pieces of markup.
const char* XmlTokenizer::State::topLevelText(const char* p) {
  for (; p < end; ++p) {
    if (*p == '<') return p;
    if (!isSpace(*p))
      throw XmlSyntaxError{afterRoot() ? "Junk after the document element" : "Text before the document element",
                           offsetOf(p)};
  }
  return end;
}

const char* XmlTokenizer::State::markup(const char* p) {
  if (end - p < 2) return more(p, "a tag");
  const char c = p[1];
  if (c == '/') return endTag(p);
  if (c == '?') return processingInstruction(p);
  if (c == '!') return exclamation(p);
  if (is(c, kNameStart)) return startTag(p);
  fail("Unrecognized tag", p + 1);
}

const char* XmlTokenizer::State::startTag(const char* p) {
  Colons colons;
  const char* s = scanName(p + 1, end, colons);
  if (s == end) return more(p, kStartTag);
  if (afterRoot()) fail("Junk after the document element: a second element", p);
  const std::string_view name(p + 1, static_cast<std::size_t>(s - p - 1));
  if (name.size() > limits.maxNameBytes) passed("An element name too long", limits.maxNameBytes, p + 1);
  if (open.size() >= limits.maxDepth) passed("Elements nested too deep", limits.maxDepth, p);
  attributes.clear();
  decodedValues.clear();
  scratch.clear();
  bool empty = false;
  s = attributeList(p, s, empty);
  if (s == nullptr) return nullptr;
  bounded(p, s);
  for (const Decoded& d : decodedValues) attributes[d.index].value = std::string_view(scratch).substr(d.start, d.size);
  checkNames(name, colons);
  if (!open.empty()) open.back().hasChild = true;
  sawElement = true;
  if (!empty) {
    open.push_back({names.size(), false, false, declares});
    names.append(name);
  }
  handler.startElement(name, attributes.all());
  if (empty) {
    if (declares) scope.leave();
    handler.endElement();
  }
  return s;
}

// The attributes of a start tag from s, after its name, up to its end: the position after the
// tag, or null when more bytes are needed.
const char* XmlTokenizer::State::attributeList(const char* tag, const char* s, bool& empty) {
  for (;;) {
    const char* spaceStart = s;
    while (s < end && isSpace(*s)) ++s;
    if (s == end) return more(tag, kStartTag);
    if (*s == '>') return s + 1;
    if (*s == '/') {
      if (s + 1 == end) return more(tag, kStartTag);
      if (s[1] != '>') fail("Error parsing start element tag", s + 1);
      empty = true;
      return s + 2;
    }
    if (!is(*s, kNameStart)) fail("Error parsing start element tag", s);
    if (s == spaceStart) fail("Error parsing attribute: white space expected", s);
    s = attribute(tag, s);
    if (s == nullptr) return nullptr;
  }
}

// One attribute at s: the position after its value, or null when more bytes are needed.
const char* XmlTokenizer::State::attribute(const char* tag, const char* s) {
  const char* n = s;
  Colons colons;
  s = scanName(s, end, colons);
  const std::string_view name(n, static_cast<std::size_t>(s - n));
  if (name.size() > limits.maxNameBytes) passed("An attribute name too long", limits.maxNameBytes, n);
  if (attributes.size() >= limits.maxAttributes) passed("Too many attributes on one element", limits.maxAttributes, n);
  while (s < end && isSpace(*s)) ++s;
  if (s == end) return more(tag, kStartTag);
  if (*s != '=') fail("Error parsing attribute " + std::string(name), s);
  ++s;
  while (s < end && isSpace(*s)) ++s;
  if (s == end) return more(tag, kStartTag);
  if (*s != '"' && *s != '\'') fail("Error parsing attribute " + std::string(name), s);
  const char quote = *s++;
  const char* v = s;
  while (s < end && !is(*s, kValueStop)) ++s;
  if (s == end) return more(tag, kStartTag);
  if (*s == quote) {
    attributes.add(name, std::string_view(v, static_cast<std::size_t>(s - v)), colons);
    return s + 1;
  }
  const auto* close = static_cast<const char*>(std::memchr(s, quote, static_cast<std::size_t>(end - s)));
  if (close == nullptr) return more(tag, kStartTag);
  for (const char* q = s; q < close; ++q) {
    if (*q == '<') fail("'<' in the value of attribute " + std::string(name), q);
    if (is(*q, kForbidden)) fail("A control character XML does not allow in attribute " + std::string(name), q);
  }
  const std::size_t start = scratch.size();
  appendDecoded(scratch, v, close, true);
  decodedValues.push_back({attributes.size(), start, scratch.size() - start});
  attributes.add(name, {}, colons);
  return close + 1;
}

// The element's namespace declarations take effect (for its own name and attributes too); then
// every prefix used must be bound, and no two attributes may have the same name, as written or
// as namespace and local name.
void XmlTokenizer::State::checkNames(std::string_view element, Colons elementColons) {
  std::size_t declarations = 0;
  for (const XmlAttribute& a : attributes) {
    if (!isDeclaration(a.name)) continue;
    checkDeclaration(a);
    if (++declarations > limits.maxDeclarations)
      passed("Too many namespace declarations on one element", limits.maxDeclarations, a.name.data());
    if (scope.declarations() + declarations > limits.maxDeclarationsInScope)
      passed("Too many namespace declarations in scope", limits.maxDeclarationsInScope, a.name.data());
  }
  // Only an element that declares opens a level of the scope (most declare nothing).
  declares = declarations > 0;
  if (declares) scope.enter(attributes.all());
  checkQualifiedName(element, elementColons, true);
  for (std::size_t i = 0; i < attributes.size(); ++i)
    if (!isDeclaration(attributes[i].name)) checkQualifiedName(attributes[i].name, attributes.colonsOf(i), false);
  if (attributes.size() > 1) checkDuplicates();
}

void XmlTokenizer::State::checkDeclaration(const XmlAttribute& a) const {
  if (a.name.size() == 5) {
    if (a.value == kXmlNamespace || a.value == kXmlnsNamespace)
      fail("The namespace " + std::string(a.value) + " cannot be the default namespace", a.name.data());
    return;
  }
  const std::string_view prefix = a.name.substr(6);
  if (prefix.empty() || !is(prefix[0], kNameStart) || prefix.find(':') != std::string_view::npos)
    fail("Malformed qualified name " + std::string(a.name), a.name.data());
  if (prefix == "xmlns") fail("The prefix xmlns cannot be declared", a.name.data());
  if ((prefix == "xml") != (a.value == kXmlNamespace) || a.value == kXmlnsNamespace)
    fail("The prefix " + std::string(prefix) + " cannot be bound to " + std::string(a.value), a.name.data());
  if (a.value.empty()) fail("The prefix " + std::string(prefix) + " cannot be undeclared", a.name.data());
}

void XmlTokenizer::State::checkQualifiedName(std::string_view qname, Colons colons, bool element) {
  const std::size_t colon = colons.first;
  if (colon == std::string_view::npos) return;
  const char* at = element ? qname.data() - 1 : qname.data();
  // Prefix and local name each start as a name does, and hold no colon.
  if (colon == 0 || colon + 1 == qname.size() || !is(qname[colon + 1], kNameStart) || colons.more)
    fail("Malformed qualified name " + std::string(qname), at);
  const std::string_view prefix = qname.substr(0, colon);
  if (prefix == "xml") return;
  if (scope.generation() == lastBoundGeneration && (lastBound[0].is(prefix) || lastBound[1].is(prefix))) return;
  if (prefix == "xmlns" || scope.resolve(prefix).empty())
    fail("Unbound prefix " + std::string(prefix) + " in " + std::string(qname), at);
  // Most names use one prefix or two (an element's and xsi's): those are not looked up again.
  if (scope.generation() != lastBoundGeneration) {
    lastBound[0].clear();
    lastBound[1].clear();
  }
  lastBound[1] = lastBound[0];
  lastBound[0].set(prefix);
  lastBoundGeneration = scope.generation();
}

void XmlTokenizer::State::checkDuplicates() const {
  const std::size_t n = attributes.size();
  if (n < 2) return;
  // Two prefixed names with the same local name are the same attribute when their prefixes
  // stand for one namespace.
  const auto prefixed = [&](std::size_t i) {
    const std::size_t colon = attributes.colonsOf(i).first;
    const std::string_view name = attributes[i].name;
    return colon == std::string_view::npos || isDeclaration(name) || name.starts_with("xml:") ? 0 : colon;
  };
  const auto same = [&](std::size_t i, std::size_t j) {
    const std::string_view a = attributes[i].name, b = attributes[j].name;
    if (a == b) return true;
    const std::size_t ca = prefixed(i), cb = prefixed(j);
    return ca != 0 && cb != 0 && a.substr(ca) == b.substr(cb) &&
           scope.resolve(a.substr(0, ca)) == scope.resolve(b.substr(0, cb));
  };
  std::size_t duplicate = n;
  if (n <= 16) {
    for (std::size_t i = 1; i < n && duplicate == n; ++i)
      for (std::size_t j = 0; j < i; ++j)
        if (same(i, j)) {
          duplicate = i;
          break;
        }
  } else {
    // Many attributes: sorted by namespace and local name (or name as written), in n log n.
    std::vector<std::pair<std::pair<std::string_view, std::string_view>, std::size_t>> keys;
    keys.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      const std::string_view name = attributes[i].name;
      const std::size_t colon = prefixed(i);
      keys.push_back({colon == 0 ? std::pair<std::string_view, std::string_view>({}, name)
                                 : std::pair(scope.resolve(name.substr(0, colon)), name.substr(colon)),
                      i});
    }
    std::sort(keys.begin(), keys.end());
    for (std::size_t i = 1; i < n; ++i)
      if (keys[i].first == keys[i - 1].first)
        duplicate = std::min(duplicate, std::max(keys[i].second, keys[i - 1].second));
  }
  if (duplicate < n)
    fail("Attribute " + std::string(attributes[duplicate].name) + " written twice", attributes[duplicate].name.data());
}

const char* XmlTokenizer::State::endTag(const char* p) {
  const char* s = p + 2;
  if (open.empty()) fail("Start-end tags mismatch: an end tag outside the elements", s);
  const std::string_view expected = topName();
  // The usual case in one comparison: the name, then a byte that cannot continue it.
  if (static_cast<std::size_t>(end - s) > expected.size() && shortEqual({s, expected.size()}, expected) &&
      !is(s[expected.size()], kName)) {
    s += expected.size();
  } else {
    std::size_t i = 0;
    for (; s < end && is(*s, kName); ++s, ++i)
      if (i >= expected.size() || *s != expected[i])
        fail("Start-end tags mismatch: element <" + std::string(expected) + "> is closed by another name", p + 2);
    if (s == end) return more(p, "an end tag");
    if (i != expected.size())
      fail("Start-end tags mismatch: element <" + std::string(expected) + "> is closed by another name", p + 2);
  }
  while (s < end && isSpace(*s)) ++s;
  if (s == end) return more(p, "an end tag");
  if (*s != '>') fail("Error parsing end element tag", s);
  names.resize(open.back().nameStart);
  if (open.back().declares) scope.leave();
  open.pop_back();
  handler.endElement();
  return s + 1;
}

// From p, the position after the first `terminator`; a character XML forbids before it is an
// error.
const char* XmlTokenizer::State::scanFor(const char* p, std::string_view terminator, const char* tokenStart,
                                         std::string_view what) {
  const char first = terminator[0];
  for (; p < end; ++p) {
    if (is(*p, kForbidden)) fail("A control character XML does not allow inside " + std::string(what), p);
    if (*p != first) continue;
    if (static_cast<std::size_t>(end - p) < terminator.size()) break;
    if (std::string_view(p, terminator.size()) == terminator) return p + terminator.size();
  }
  return more(tokenStart, what);
}

// A processing instruction, or the XML declaration: that is the one whose target is "xml", and
// it may stand only at the very start.
const char* XmlTokenizer::State::processingInstruction(const char* p) {
  constexpr std::string_view what = "a processing instruction";
  const char* s = p + 2;
  if (s == end) return more(p, what);
  if (!is(*s, kNameStart)) fail("Error parsing document declaration/processing instruction", s);
  while (s < end && is(*s, kName)) ++s;
  if (s == end) return more(p, what);
  const std::string_view target(p + 2, static_cast<std::size_t>(s - p - 2));
  if (target.find(':') != std::string_view::npos)
    fail("Error parsing processing instruction: a colon in its name", p + 2);
  const bool declaration =
      target.size() == 3 && (target[0] | ' ') == 'x' && (target[1] | ' ') == 'm' && (target[2] | ' ') == 'l';
  if (declaration && (target != "xml" || offsetOf(p) != textStart))
    fail("The name xml is reserved for the XML declaration at the start of the document", p + 2);
  if (*s == '?') {
    if (s + 1 == end) return more(p, what);
    if (s[1] != '>') fail("Error parsing processing instruction", s + 1);
  } else if (!isSpace(*s)) {
    fail("Error parsing processing instruction", s);
  }
  const char* close = scanFor(s, "?>", p, what);
  if (close != nullptr && declaration) xmlDeclaration(s, close - 2);
  return close;
}

// The XML declaration's pseudo-attributes, in their order: version, then optionally encoding and
// standalone.
void XmlTokenizer::State::xmlDeclaration(const char* s, const char* close) const {
  const auto bad = [&](const char* at) { fail("Error parsing the XML declaration", at); };
  const auto value = [&](std::string_view name, bool required, auto&& valid) {
    const char* q = s;
    while (q < close && isSpace(*q)) ++q;
    if (q == s || static_cast<std::size_t>(close - q) < name.size() || std::string_view(q, name.size()) != name) {
      if (required) bad(q);
      return;
    }
    q += name.size();
    while (q < close && isSpace(*q)) ++q;
    if (q == close || *q != '=') bad(q);
    ++q;
    while (q < close && isSpace(*q)) ++q;
    if (q == close || (*q != '"' && *q != '\'')) bad(q);
    const char quote = *q++;
    const char* v = q;
    while (q < close && *q != quote) ++q;
    if (q == close || !valid(std::string_view(v, static_cast<std::size_t>(q - v)))) bad(v);
    s = q + 1;
  };
  // A pseudo-attribute's value is ASCII letters, digits, ".", "_" and "-", whatever the locale.
  const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  const auto isValueChar = [&](char c) {
    return isLetter(c) || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
  };
  value("version", true, [&](std::string_view v) { return std::all_of(v.begin(), v.end(), isValueChar); });
  value("encoding", false, [&](std::string_view v) {
    return !v.empty() && isLetter(v[0]) && std::all_of(v.begin(), v.end(), isValueChar);
  });
  value("standalone", false, [](std::string_view v) { return v == "yes" || v == "no"; });
  while (s < close && isSpace(*s)) ++s;
  if (s != close) bad(s);
}

const char* XmlTokenizer::State::exclamation(const char* p) {
  const char* s = p + 2;
  if (s == end) return more(p, "a tag");
  if (*s == '-') {
    if (s + 1 == end) return more(p, "a comment");
    if (s[1] != '-') fail("Error parsing comment", s + 1);
    return comment(p);
  }
  if (*s == '[') return cdata(p);
  if (*s == 'D') return doctype(p);
  fail("Unrecognized tag", s);
}

// A comment: "--" may stand in it only as its end.
const char* XmlTokenizer::State::comment(const char* p) {
  const char* s = scanFor(p + 4, "--", p, "a comment");
  if (s == nullptr) return nullptr;
  if (s == end) return more(p, "a comment");
  if (*s != '>') fail("\"--\" inside a comment", s - 2);
  return s + 1;
}

const char* XmlTokenizer::State::cdata(const char* p) {
  constexpr std::string_view what = "a CDATA section";
  constexpr std::string_view opening = "<![CDATA[";
  const char* s = p + 2;
  for (std::size_t i = 2; i < opening.size(); ++i, ++s) {
    if (s == end) return more(p, what);
    if (*s != opening[i]) fail("Error parsing CDATA section", s);
  }
  if (open.empty()) fail("A CDATA section outside the document element", p);
  const char* close = scanFor(s, "]]>", p, what);
  if (close == nullptr) return nullptr;
  bounded(p, close);
  const char* stop = close - 3;
  if (std::memchr(s, '\r', static_cast<std::size_t>(stop - s)) == nullptr) {
    addText(std::string_view(s, static_cast<std::size_t>(stop - s)), XmlTextKind::CData);
  } else {
    scratch.clear();
    for (const char* q = s; q < stop; ++q) {
      if (*q != '\r') {
        scratch += *q;
      } else {
        scratch += '\n';
        if (q + 1 < stop && q[1] == '\n') ++q;
      }
    }
    addText(scratch, XmlTextKind::CData);
  }
  return close;
}

// The document type declaration: passed over whole, internal subset and all; nothing in it is
// defined.
const char* XmlTokenizer::State::doctype(const char* p) {
  constexpr std::string_view what = "a document type declaration";
  constexpr std::string_view opening = "<!DOCTYPE";
  const char* s = p + 2;
  for (std::size_t i = 2; i < opening.size(); ++i, ++s) {
    if (s == end) return more(p, what);
    if (*s != opening[i]) fail("Unrecognized tag", p + 2);
  }
  if (!open.empty()) fail("Error parsing document type declaration: it is inside an element", p);
  if (sawElement) fail("Error parsing document type declaration: it follows the document element", p);
  if (sawDoctype) fail("Error parsing document type declaration: a second one", p);
  std::size_t depth = 0;
  s = p + 2;
  while (s < end) {
    const char c = *s;
    if (is(c, kForbidden)) fail("A control character XML does not allow inside " + std::string(what), s);
    if (c == '<') {
      if (end - s < 3) return more(p, what);
      if (s[1] == '!' && s[2] != '-') {
        if (s[2] == '[') {
          s = doctypeIgnore(s, p);
        } else {
          s += 2;
          ++depth;
        }
      } else {
        s = doctypeItem(s, p);
      }
      if (s == nullptr) return nullptr;
    } else if (c == '"' || c == '\'') {
      s = doctypeItem(s, p);
      if (s == nullptr) return nullptr;
    } else if (c == '>') {
      if (depth == 0) {
        sawDoctype = true;
        handler.doctype();
        return s + 1;
      }
      --depth;
      ++s;
    } else {
      ++s;
    }
  }
  return more(p, what);
}

// A quoted string, a processing instruction or a comment inside a document type declaration.
const char* XmlTokenizer::State::doctypeItem(const char* p, const char* decl) {
  constexpr std::string_view what = "a document type declaration";
  if (*p == '"' || *p == '\'') return scanFor(p + 1, std::string_view(p, 1), decl, what);
  if (end - p < 2) return more(decl, what);
  if (p[1] == '?') return scanFor(p + 2, "?>", decl, what);
  if (end - p < 4) return more(decl, what);
  if (p[1] == '!' && p[2] == '-' && p[3] == '-') return scanFor(p + 4, "-->", decl, what);
  fail("Error parsing document type declaration", p);
}

// A conditional section `<![ ... ]]>`, nested ones included.
const char* XmlTokenizer::State::doctypeIgnore(const char* p, const char* decl) {
  std::size_t depth = 0;
  const char* s = p + 3;
  while (s < end) {
    if (is(*s, kForbidden)) fail("A control character XML does not allow inside a document type declaration", s);
    if (end - s < 3) break;
    if (s[0] == '<' && s[1] == '!' && s[2] == '[') {
      s += 3;
      ++depth;
    } else if (s[0] == ']' && s[1] == ']' && s[2] == '>') {
      s += 3;
      if (depth == 0) return s;
      --depth;
    } else {
      ++s;
    }
  }
  return more(decl, "a document type declaration");
}

// Text or an attribute value, complete in [p, stop), with references replaced and line ends
// normalised, appended to out; in an attribute value every white space character becomes a
// space (one for a line end), as XML normalises a value of no declared type.
void XmlTokenizer::State::appendDecoded(std::string& out, const char* p, const char* stop, bool attribute) const {
  while (p < stop) {
    const char* q = p;
    while (q < stop && *q != '&' && *q != '\r' && !(attribute && (*q == '\t' || *q == '\n'))) ++q;
    out.append(p, static_cast<std::size_t>(q - p));
    if (q == stop) break;
    if (*q == '&') {
      p = appendReference(out, q, stop);
      continue;
    }
    out += attribute ? ' ' : '\n';
    p = q + 1;
    if (*q == '\r' && p < stop && *p == '\n') ++p;
  }
}

// One reference at p ('&'), complete before stop: appends what it stands for and returns the
// position after it. Only character references and the five predefined entities are defined.
const char* XmlTokenizer::State::appendReference(std::string& out, const char* p, const char* stop) const {
  const char* q = p + 1;
  if (q < stop && *q == '#') {
    const unsigned radix = q + 1 < stop && q[1] == 'x' ? 16 : 10;
    q += radix == 16 ? 2 : 1;
    const char* digits = q;
    std::uint32_t code = 0;
    // Held at one past the last character, so that no number wraps round to a valid one.
    for (int d = 0; q < stop && (d = digitValue(*q, radix)) >= 0; ++q)
      code = std::min<std::uint32_t>(code * radix + static_cast<std::uint32_t>(d), 0x110000);
    if (q == digits || q == stop || *q != ';') fail("Malformed character reference", p);
    if (code > 0x10FFFF) fail("A character reference beyond U+10FFFF", p);
    if (!isXmlChar(code)) fail("A character reference to a character XML does not allow", p);
    appendUtf8(out, code);
    return q + 1;
  }
  while (q < stop && is(*q, kName)) ++q;
  if (q == p + 1 || !is(p[1], kNameStart) || q == stop || *q != ';') fail("Malformed reference: '&' is not escaped", p);
  const std::string_view name(p + 1, static_cast<std::size_t>(q - p - 1));
  constexpr std::pair<std::string_view, char> kPredefined[] = {
      {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
  for (const auto& [entity, c] : kPredefined)
    if (name == entity) {
      out += c;
      return q + 1;
    }
  fail("Undefined entity &" + std::string(name) + ";", p);
}

XmlTokenizer::XmlTokenizer(XmlHandler& handler, const XmlLimits& limits)
    : state_(std::make_unique<State>(handler, limits)) {}
XmlTokenizer::~XmlTokenizer() = default;

// After an error (the document's or the handler's) the tokenizer takes nothing more: every later
// call throws the document's error again, or one that says the reading stopped.
void XmlTokenizer::feed(std::string_view bytes) {
  State& s = *state_;
  if (s.error) throw *s.error;
  if (s.finished || bytes.empty()) return;
  try {
    s.feed(bytes);
  } catch (const XmlSyntaxError& e) {
    s.error = e;
    throw;
  } catch (...) {
    s.error = XmlSyntaxError{"The reading of the document stopped at an earlier error", s.base};
    throw;
  }
}

void XmlTokenizer::finish() {
  State& s = *state_;
  if (s.error) throw *s.error;
  if (s.finished) return;
  try {
    s.finish();
    s.finished = true;
  } catch (const XmlSyntaxError& e) {
    s.error = e;
    throw;
  } catch (...) {
    s.error = XmlSyntaxError{"The reading of the document stopped at an earlier error", s.base};
    throw;
  }
}

}  // namespace zel
