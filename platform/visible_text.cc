/*
 * Makes text from a database or queue entry fit on one readable line: VisibleText copies the
 * characters that show and escapes the rest, while DescribeCharacter and CharacterNumber name and
 * number one character for a message. All three step with NextCodePoint and move on by a single
 * byte where it fails, so each malformed byte counts and prints as one character.
 */
#include "platform/visible_text.h"

#include <cstdint>
#include <cstdio>

#include "platform/unicode.h"

namespace qrv {

namespace {

// Characters that do not show as themselves: controls, the invisible
// formatting characters (zero-width ones, bidirectional controls, the byte
// order mark) and the line and paragraph separators.
bool Shows(int32_t cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return false;
  if (cp == 0x061C || cp == 0xFEFF) return false;
  if (cp >= 0x200B && cp <= 0x200F) return false;
  if (cp >= 0x2028 && cp <= 0x202E) return false;
  if (cp >= 0x2060 && cp <= 0x206F) return false;
  return true;
}

void AppendEscape(std::string& out, const char* format, unsigned value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, format, value);
  out += buf;
}

}  // namespace

std::string VisibleText(std::string_view utf8, size_t max_chars) {
  std::string out;
  size_t shown = 0;
  size_t i = 0;
  while (i < utf8.size()) {
    // The limit is checked before a character is read, so "..." is added only when text remains:
    // with max_chars 4, "摘要摘要摘" reaches the check a fifth time and ends in "...", while "摘要摘要"
    // leaves the loop first.
    if (shown++ == max_chars) {
      out += "...";
      break;
    }
    const size_t start = i;
    const int32_t cp = NextCodePoint(utf8, i);
    if (cp < 0) {
      // A negative result leaves i where it was, so only this one byte is escaped and the next
      // byte is tried afresh.
      AppendEscape(out, "\\x%02X", static_cast<unsigned char>(utf8[i++]));
    } else if (Shows(cp)) {
      out.append(utf8, start, i - start);
    } else if (cp == '\r') {
      out += "\\r";
    } else if (cp == '\n') {
      out += "\\n";
    } else if (cp == '\t') {
      out += "\\t";
    } else if (cp == 0) {
      out += "\\0";
    } else if (cp < 0x80) {
      AppendEscape(out, "\\x%02X", static_cast<unsigned>(cp));
    } else {
      AppendEscape(out, "\\u%04X", static_cast<unsigned>(cp));
    }
  }
  return out;
}

std::string DescribeCharacter(std::string_view utf8, size_t at) {
  char buf[48];
  size_t end = at;
  const int32_t cp = at < utf8.size() ? NextCodePoint(utf8, end) : -1;
  if (cp < 0) {
    const unsigned byte = at < utf8.size() ? static_cast<unsigned char>(utf8[at]) : 0;
    std::snprintf(buf, sizeof buf, "the byte 0x%02X, which is not UTF-8", byte);
    return buf;
  }
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  std::string d = buf;
  if (Shows(cp)) {
    d += " '";
    d.append(utf8, at, end - at);
    d += "'";
  }
  return d;
}

size_t CharacterNumber(std::string_view utf8, size_t at) {
  size_t n = 1;
  size_t i = 0;
  while (i < at && i < utf8.size()) {
    // Each step passes one character, so at 12 in a text of 3, 3, 1, 4 and 1 bytes is reached
    // after five steps and n is 6.
    if (NextCodePoint(utf8, i) < 0) ++i;
    ++n;
  }
  return n;
}

}  // namespace qrv
