#include "platform/printable_text.h"

#include <cstdint>
#include <cstdio>

#include "platform/unicode.h"

namespace qrv {

namespace {

struct Range {
  int32_t first, last;
};

// Code points above ASCII that do not show as themselves: the C1 controls,
// Unicode's format characters (general category Cf), the line and paragraph
// separators, the Hangul fillers that render as nothing, and the
// noncharacters U+FFFE and U+FFFF. In code point order.
constexpr Range kNonPrinting[] = {
    {0x0080, 0x009F},   {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
    {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x115F, 0x1160},   {0x180E, 0x180E},
    {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},   {0x3164, 0x3164},
    {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF9, 0xFFFB},   {0xFFFE, 0xFFFF},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
};

bool IsNonPrintingCodePoint(int32_t cp) {
  if (cp < 0x20 || cp == 0x7F) return true;
  if (cp < 0x80) return false;
  for (const Range& r : kNonPrinting) {
    if (cp < r.first) return false;
    if (cp <= r.last) return true;
  }
  return false;
}

// The character at text[i]: its code point and length, or -1 and length 1
// for a byte that is not part of well-formed UTF-8.
int32_t CharacterAt(std::string_view text, size_t i, size_t& length) {
  size_t next = i;
  const int32_t cp = NextCodePoint(text, next);
  length = cp < 0 ? 1 : next - i;
  return cp;
}

std::string Hex(const char* format, unsigned value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, format, value);
  return buf;
}

}  // namespace

size_t FindNonPrinting(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) >= 0x20 && static_cast<unsigned char>(text[i]) < 0x7F) {
      ++i;  // the common case, printable ASCII
      continue;
    }
    size_t length = 0;
    const int32_t cp = CharacterAt(text, i, length);
    if (cp < 0 || IsNonPrintingCodePoint(cp)) return i;
    i += length;
  }
  return std::string_view::npos;
}

std::string NameCharacterAt(std::string_view text, size_t offset) {
  size_t length = 0;
  const int32_t cp = CharacterAt(text, offset, length);
  if (cp < 0) return Hex("the byte 0x%02X", static_cast<unsigned char>(text[offset])) + " (not UTF-8)";
  if (cp == 0) return "NUL";
  return Hex("U+%04X", static_cast<unsigned>(cp));
}

std::string EscapeNonPrinting(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t length = 0;
    const int32_t cp = CharacterAt(text, i, length);
    if (cp >= 0 && !IsNonPrintingCodePoint(cp)) {
      out.append(text.substr(i, length));
    } else if (cp == 0) {
      out += "\\0";
    } else if (cp == '\t') {
      out += "\\t";
    } else if (cp == '\r') {
      out += "\\r";
    } else if (cp == '\n') {
      out += "\\n";
    } else if (cp < 0 || cp < 0x80) {
      out += Hex("\\x%02X", static_cast<unsigned char>(text[i]));
    } else {
      out += Hex(cp > 0xFFFF ? "\\U%08X" : "\\u%04X", static_cast<unsigned>(cp));
    }
    i += length;
  }
  return out;
}

std::string QuoteText(std::string_view text, size_t max_bytes) {
  if (text.size() <= max_bytes) return "\"" + EscapeNonPrinting(text) + "\"";
  // Cut at the start of a character, so that the cut does not show as a
  // byte that is not UTF-8.
  const size_t cut = Utf8PartLength(text, max_bytes);
  return "\"" + EscapeNonPrinting(text.substr(0, cut)) + "...\" (" + std::to_string(text.size()) + " bytes)";
}

std::string VisibleText(std::string_view text, size_t max_chars) {
  size_t end = 0;
  for (size_t shown = 0; end < text.size() && shown < max_chars; ++shown) {
    size_t length = 0;
    CharacterAt(text, end, length);
    end += length;
  }
  std::string out = EscapeNonPrinting(text.substr(0, end));
  if (end < text.size()) out += "...";
  return out;
}

std::string DescribeCharacter(std::string_view text, size_t at) {
  if (at >= text.size()) return "the end of the text";
  size_t length = 0;
  const int32_t cp = CharacterAt(text, at, length);
  if (cp < 0) return Hex("the byte 0x%02X", static_cast<unsigned char>(text[at])) + ", which is not UTF-8";
  std::string described = Hex("U+%04X", static_cast<unsigned>(cp));
  if (!IsNonPrintingCodePoint(cp)) described += " '" + std::string(text.substr(at, length)) + "'";
  return described;
}

size_t CharacterNumber(std::string_view text, size_t at) {
  size_t n = 1;
  for (size_t i = 0; i < at && i < text.size(); ++n) {
    size_t length = 0;
    CharacterAt(text, i, length);
    i += length;
  }
  return n;
}

}  // namespace qrv
