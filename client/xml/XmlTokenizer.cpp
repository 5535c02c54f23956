#include "XmlTokenizer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

namespace zel {
namespace {

// Byte classes, as the parse this tokenizer replaces had them.
enum : std::uint8_t {
  kSpace = 1,       // ' ', '\t', '\r', '\n'
  kNameStart = 2,   // a letter, '_', ':', any byte >= 0x80
  kName = 4,        // kNameStart, digits, '-', '.'
  kTextStop = 8,    // what ends plain text: '<', '&', '\r', '\0'
  kValueStop = 16,  // what ends a plain attribute value: '"', '\'', '&', '\r', '\0'
  kIndent = 32      // white space that needs no normalising: ' ', '\t', '\n'
};

constexpr std::array<std::uint8_t, 256> kClasses = [] {
  std::array<std::uint8_t, 256> t{};
  for (const unsigned char c : {' ', '\t', '\r', '\n'}) t[c] |= kSpace;
  for (const unsigned char c : {' ', '\t', '\n'}) t[c] |= kIndent;
  for (int c = 0; c < 256; ++c) {
    const bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
    if (start) t[c] |= kNameStart | kName;
    if ((c >= '0' && c <= '9') || c == '-' || c == '.') t[c] |= kName;
  }
  for (const unsigned char c : {'<', '&', '\r', '\0'}) t[c] |= kTextStop;
  for (const unsigned char c : {'"', '\'', '&', '\r', '\0'}) t[c] |= kValueStop;
  return t;
}();

bool is(char c, std::uint8_t cls) { return (kClasses[static_cast<unsigned char>(c)] & cls) != 0; }
bool isSpace(char c) { return is(c, kSpace); }

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

enum class Encoding : std::uint8_t { Utf8, Latin1, Utf16Le, Utf16Be, Utf32Le, Utf32Be };

// The encoding as the XML declaration names it: ISO-8859-1 or latin1 (case-insensitive), or
// anything else (UTF-8). Empty when the bytes seen so far cannot tell yet. Mirrors the
// declaration check of the parse this tokenizer replaces, which reads no further than the
// encoding's value.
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

// A character reference's code as UTF-8, the way the parse this tokenizer replaces wrote it:
// no check of the range (the reader checks the text's UTF-8 later).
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

// One reference at p ('&') in [p, end): appends what it stands for and returns the position
// after it, or appends it as written up to where it stopped being one and returns there.
const char* appendReference(std::string& out, const char* p, const char* end) {
  const auto at = [&](const char* q) { return q < end ? *q : '\0'; };
  const char* q = p + 1;
  const auto keep = [&](const char* stop) {
    out.append(p, static_cast<std::size_t>(stop - p));
    return stop;
  };
  const auto word = [&](std::string_view rest, char replacement) {
    for (const char c : rest)
      if (at(q++) != c) return keep(q - 1);
    out += replacement;
    return q;
  };
  switch (at(q)) {
    case '#': {
      std::uint32_t code = 0;
      if (at(q + 1) == 'x') {
        q += 2;
        if (at(q) == ';') return keep(q);
        for (char c = at(q);; c = at(++q)) {
          if (static_cast<unsigned>(c - '0') <= 9)
            code = 16 * code + static_cast<std::uint32_t>(c - '0');
          else if (static_cast<unsigned>((c | ' ') - 'a') <= 5)
            code = 16 * code + static_cast<std::uint32_t>((c | ' ') - 'a' + 10);
          else if (c == ';')
            break;
          else
            return keep(q);
        }
      } else {
        ++q;
        if (at(q) == ';') return keep(q);
        for (char c = at(q);; c = at(++q)) {
          if (static_cast<unsigned>(c - '0') <= 9)
            code = 10 * code + static_cast<std::uint32_t>(c - '0');
          else if (c == ';')
            break;
          else
            return keep(q);
        }
      }
      appendUtf8(out, code);
      return q + 1;
    }
    case 'a':
      ++q;
      if (at(q) == 'm') return ++q, word("p;", '&');
      if (at(q) == 'p') return ++q, word("os;", '\'');
      return keep(q);
    case 'g':
      return ++q, word("t;", '>');
    case 'l':
      return ++q, word("t;", '<');
    case 'q':
      return ++q, word("uot;", '"');
    default:
      return keep(q);
  }
}

// Text or an attribute value with references replaced and line ends normalised, appended to
// out. A reference to character 0 ends the value there, as a NUL ended it in the parse this
// tokenizer replaces.
void appendDecoded(std::string& out, const char* p, const char* end) {
  const std::size_t start = out.size();
  while (p < end) {
    const char* q = p;
    while (q < end && *q != '&' && *q != '\r') ++q;
    out.append(p, static_cast<std::size_t>(q - p));
    if (q == end) break;
    if (*q == '\r') {
      out += '\n';
      p = q + 1;
      if (p < end && *p == '\n') ++p;
    } else {
      p = appendReference(out, q, end);
    }
  }
  const std::size_t nul = out.find('\0', start);
  if (nul != std::string::npos) out.resize(nul);
}

// An open element: where its name starts in the names of the open elements, and what it holds
// so far (its first text is its value, later text and every element and CDATA are children;
// white space is kept only where no child came before it).
struct Open {
  std::size_t nameStart;
  bool hasText = false;
  bool hasChild = false;
};

}  // namespace

struct XmlTokenizer::State {
  explicit State(XmlHandler& h) : handler(h) {}

  XmlHandler& handler;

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
  std::uint64_t base = 0;  // offset in the UTF-8 text of what is parsed next
  bool atStart = true;     // a byte order mark may come
  bool stopped = false;    // a NUL byte outside the elements ended the document
  bool sawElement = false;
  bool finished = false;
  std::optional<XmlSyntaxError> error;

  std::string names;  // the names of the open elements, one after another
  std::vector<Open> open;

  std::vector<XmlAttribute> attributes;
  struct Decoded {
    std::size_t index, start, size;
  };
  std::vector<Decoded> decodedValues;  // attribute values in scratch, placed when the tag is done
  std::string scratch;

  // The piece being parsed.
  const char* begin = nullptr;
  const char* end = nullptr;
  bool final = false;

  [[noreturn]] void fail(std::string description, const char* at) const {
    throw XmlSyntaxError{std::move(description), base + static_cast<std::uint64_t>(at - begin)};
  }
  // The bytes end inside a token: wait for more, or at the end of the document fail.
  const char* more(const char* tokenStart, std::string_view what) const {
    if (!final) return nullptr;
    fail("Unexpected end of data inside " + std::string(what), tokenStart);
  }
  std::string_view topName() const { return std::string_view(names).substr(open.back().nameStart); }

  void feed(std::string_view bytes);
  void finish();
  void feedDecoded(std::string_view bytes);
  void convertWide(std::string_view bytes);
  void addWideUnit(std::uint32_t unit);
  void feedUtf8(std::string_view piece);
  std::size_t parse(const char* from, const char* to, bool atEnd);

  const char* text(const char* p);
  const char* topLevelText(const char* p);
  const char* markup(const char* p);
  const char* startTag(const char* p);
  const char* endTag(const char* p);
  const char* processingInstruction(const char* p);
  const char* exclamation(const char* p);
  const char* cdata(const char* p);
  const char* comment(const char* p);
  const char* doctype(const char* p);
  const char* doctypeItem(const char* p, const char* decl);
  const char* doctypeIgnore(const char* p, const char* decl);
  const char* scanFor(const char* p, std::string_view terminator, const char* tokenStart, std::string_view what);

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
    atStart = false;
  }
  while (p < end && !stopped) {
    const char* next = *p == '<' ? markup(p) : open.empty() ? topLevelText(p) : text(p);
    if (next == nullptr) break;
    p = next;
  }
  if (stopped) p = end;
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
    const char* stop = lt != nullptr ? lt : end;
    if (lt != nullptr || final)
      if (const void* nul = std::memchr(q, '\0', static_cast<std::size_t>(stop - q)))
        fail("A NUL byte in the text of element <" + std::string(topName()) + ">", static_cast<const char*>(nul));
    if (lt == nullptr) {
      if (!final) return nullptr;
      fail("Unexpected end of data: element <" + std::string(topName()) + "> is not closed", end);
    }
  }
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
    appendDecoded(scratch, p, lt);
    addText(scratch, XmlTextKind::Text);
  }
  return lt;
}

// Character data outside the elements is passed over; a NUL byte there ends the document.
const char* XmlTokenizer::State::topLevelText(const char* p) {
  for (; p < end; ++p) {
    if (*p == '<') return p;
    if (*p == '\0') {
      stopped = true;
      return end;
    }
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
  constexpr std::string_view what = "a start tag";
  const char* s = p + 1;
  while (s < end && is(*s, kName)) ++s;
  if (s == end) return more(p, what);
  const std::string_view name(p + 1, static_cast<std::size_t>(s - p - 1));
  attributes.clear();
  decodedValues.clear();
  scratch.clear();
  bool empty = false;
  if (*s == '>') {
    ++s;
  } else if (*s == '/') {
    if (s + 1 == end) return more(p, what);
    if (s[1] != '>') fail("Error parsing start element tag", s + 1);
    s += 2;
    empty = true;
  } else if (!isSpace(*s)) {
    fail("Error parsing start element tag", s);
  } else {
    for (;;) {
      while (s < end && isSpace(*s)) ++s;
      if (s == end) return more(p, what);
      if (is(*s, kNameStart)) {
        const char* n = s;
        while (s < end && is(*s, kName)) ++s;
        const std::string_view attributeName(n, static_cast<std::size_t>(s - n));
        while (s < end && isSpace(*s)) ++s;
        if (s == end) return more(p, what);
        if (*s != '=') fail("Error parsing attribute " + std::string(attributeName), s);
        ++s;
        while (s < end && isSpace(*s)) ++s;
        if (s == end) return more(p, what);
        if (*s != '"' && *s != '\'') fail("Error parsing attribute " + std::string(attributeName), s);
        const char quote = *s++;
        const char* v = s;
        while (s < end && !is(*s, kValueStop)) ++s;
        if (s == end) return more(p, what);
        if (*s == quote) {
          attributes.push_back({attributeName, std::string_view(v, static_cast<std::size_t>(s - v))});
        } else {
          const auto* close = static_cast<const char*>(std::memchr(s, quote, static_cast<std::size_t>(end - s)));
          if (const void* nul = std::memchr(s, '\0', static_cast<std::size_t>((close ? close : end) - s)))
            fail("Error parsing attribute " + std::string(attributeName), static_cast<const char*>(nul));
          if (close == nullptr) return more(p, what);
          const std::size_t start = scratch.size();
          appendDecoded(scratch, v, close);
          decodedValues.push_back({attributes.size(), start, scratch.size() - start});
          attributes.push_back({attributeName, {}});
          s = close;
        }
        ++s;
        if (s < end && is(*s, kNameStart)) fail("Error parsing attribute: white space expected", s);
      } else if (*s == '/') {
        if (s + 1 == end) return more(p, what);
        if (s[1] != '>') fail("Error parsing start element tag", s + 1);
        s += 2;
        empty = true;
        break;
      } else if (*s == '>') {
        ++s;
        break;
      } else {
        fail("Error parsing start element tag", s);
      }
    }
    for (const Decoded& d : decodedValues)
      attributes[d.index].value = std::string_view(scratch).substr(d.start, d.size);
  }
  if (!open.empty()) open.back().hasChild = true;
  sawElement = true;
  if (!empty) {
    open.push_back({names.size()});
    names.append(name);
  }
  handler.startElement(name, attributes);
  if (empty) handler.endElement();
  return s;
}

const char* XmlTokenizer::State::endTag(const char* p) {
  const char* s = p + 2;
  if (open.empty()) fail("Start-end tags mismatch: an end tag outside the elements", s);
  const std::string_view expected = topName();
  // The usual case in one comparison: the name, then a byte that cannot continue it.
  if (static_cast<std::size_t>(end - s) > expected.size() && std::memcmp(s, expected.data(), expected.size()) == 0 &&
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
  open.pop_back();
  handler.endElement();
  return s + 1;
}

// From p, the position after the first `terminator`; a NUL byte before it is an error.
const char* XmlTokenizer::State::scanFor(const char* p, std::string_view terminator, const char* tokenStart,
                                         std::string_view what) {
  const char first = terminator[0];
  for (; p < end; ++p) {
    if (*p == '\0') fail("A NUL byte inside " + std::string(what), p);
    if (*p != first) continue;
    if (static_cast<std::size_t>(end - p) < terminator.size()) break;
    if (std::string_view(p, terminator.size()) == terminator) return p + terminator.size();
  }
  return more(tokenStart, what);
}

const char* XmlTokenizer::State::processingInstruction(const char* p) {
  constexpr std::string_view what = "a processing instruction";
  const char* s = p + 2;
  if (s == end) return more(p, what);
  if (!is(*s, kNameStart)) fail("Error parsing document declaration/processing instruction", s);
  while (s < end && is(*s, kName)) ++s;
  if (s == end) return more(p, what);
  return scanFor(s, "?>", p, what);
}

const char* XmlTokenizer::State::exclamation(const char* p) {
  const char* s = p + 2;
  if (s == end) return more(p, "a tag");
  if (*s == '-') {
    if (s + 1 == end) return more(p, "a comment");
    if (s[1] != '-') fail("Error parsing comment", s + 1);
    return scanFor(s + 2, "-->", p, "a comment");
  }
  if (*s == '[') return cdata(p);
  if (*s == 'D') return doctype(p);
  fail("Unrecognized tag", s);
}

const char* XmlTokenizer::State::cdata(const char* p) {
  constexpr std::string_view what = "a CDATA section";
  constexpr std::string_view opening = "<![CDATA[";
  const char* s = p + 2;
  for (std::size_t i = 2; i < opening.size(); ++i, ++s) {
    if (s == end) return more(p, what);
    if (*s != opening[i]) fail("Error parsing CDATA section", s);
  }
  const char* close = scanFor(s, "]]>", p, what);
  if (close == nullptr) return nullptr;
  if (!open.empty()) {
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
  std::size_t depth = 0;
  s = p + 2;
  while (s < end) {
    const char c = *s;
    if (c == '\0') fail("A NUL byte inside " + std::string(what), s);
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
    if (*s == '\0') fail("A NUL byte inside a document type declaration", s);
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

XmlTokenizer::XmlTokenizer(XmlHandler& handler) : state_(std::make_unique<State>(handler)) {}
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
