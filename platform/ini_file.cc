/*
 * Parses a profile text into an ordered list of sections, each an ordered list of key/value
 * entries, and answers lookups from that list. The constructor reads the file and hands its bytes
 * to Parse, or keeps the reader's reason and stays empty; FromText parses given text the same way.
 * Every read scans sections_ by trimmed name in file order, so the first match wins, and nothing
 * changes after construction.
 */
#include "platform/ini_file.h"

#include <climits>
#include <cstdint>

#include "platform/registry_parse.h"
#include "platform/regular_file.h"
#include "platform/trim.h"

namespace qrv {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decimal with an optional sign, or hexadecimal after "$" or "0x"; the whole
// text must be the number and it must fit 32 bits.
bool ParseInt(std::string_view s, int& out) {
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (!s.empty() && s.front() == '$') {
    base = 16;
    s.remove_prefix(1);
  } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  // A text that is only a sign or a prefix, such as "-" or "$", has no digits left and fails.
  if (s.empty()) return false;
  int64_t v = 0;
  for (char c : s) {
    int d = base == 16 ? HexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (d < 0) return false;
    v = v * base + d;
    // Checked after each digit, so v stays below 2^36 and cannot overflow int64_t; "99999999999"
    // fails here at its tenth digit.
    if (v > int64_t{UINT32_MAX}) return false;
  }
  if (negative) v = -v;
  // Example: "$80000000" is 2147483648, above INT_MAX, and becomes INT_MIN through its bit
  // pattern; decimal "2147483648" and any negated hexadecimal value below INT_MIN fail.
  if (v < INT_MIN || v > INT_MAX) {
    // Hexadecimal texts of eight digits stand for the bit pattern, as in "$FFFFFFFF" = -1.
    if (base == 16 && !negative && v <= int64_t{UINT32_MAX}) {
      out = static_cast<int>(static_cast<uint32_t>(v));
      return true;
    }
    return false;
  }
  out = static_cast<int>(v);
  return true;
}

}  // namespace

IniFile::IniFile(const std::string& path) : path_(path) {
  std::string bytes;
  const FileCheck read = ReadRegularFile(path, kMaxProfileFileBytes, bytes);
  if (read.ok()) {
    Parse(bytes);
  } else {
    read_problem_ = read.reason;
  }
}

IniFile IniFile::FromText(std::string_view text) {
  IniFile ini;
  ini.Parse(text);
  return ini;
}

void IniFile::Parse(std::string_view bytes) {
  // The line scan works on the result of DecodeTextFile, not on the raw bytes.
  const std::string text = DecodeTextFile(bytes);
  std::string_view all(text);
  Section* current = nullptr;  // entries before the first section belong to none
  size_t pos = 0;
  while (pos < all.size()) {
    // A line ends at CR, LF or CRLF; the two steps after the trim consume one CR and then one LF,
    // so CRLF is one break, and a last line without a break ends at the end of the text.
    size_t start = pos;
    while (pos < all.size() && all[pos] != '\r' && all[pos] != '\n') ++pos;
    std::string_view line = TrimSpacesAndTabs(all.substr(start, pos - start));
    if (pos < all.size() && all[pos] == '\r') ++pos;
    if (pos < all.size() && all[pos] == '\n') ++pos;

    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      // The last ']' closes the name, so "[[x]]" names the section "[x]" and any text after that
      // bracket is dropped.
      size_t close = line.rfind(']');
      if (close == std::string_view::npos) {
        current = nullptr;  // "[name" without its bracket names no section
        continue;
      }
      sections_.push_back(Section{std::string(TrimSpacesAndTabs(line.substr(1, close - 1))), {}});
      // current is taken right after push_back, so a reallocation of sections_ never leaves it
      // dangling; adding entries grows only current->entries.
      current = &sections_.back();
      continue;
    }
    if (current == nullptr) continue;
    size_t eq = line.find('=');
    Entry e;
    if (eq == std::string_view::npos) {
      e.key = std::string(line);
    } else {
      // Only the first '=' splits, so "Eq=a=b" gives the key Eq and the value a=b.
      e.key = std::string(TrimSpacesAndTabs(line.substr(0, eq)));
      std::string_view value = TrimSpacesAndTabs(line.substr(eq + 1));
      // Quotes go only as a pair at both ends; a lone leading quote, or a value that is a single
      // '"', stays as written.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
      }
      e.value = std::string(value);
    }
    current->entries.push_back(std::move(e));
  }
}

// Sections with the same name are searched in file order, and the first matching key in the first
// of them wins; an entry with an empty value is still found.
const IniFile::Entry* IniFile::Find(std::string_view section, std::string_view key) const {
  section = TrimSpacesAndTabs(section);
  key = TrimSpacesAndTabs(key);
  for (const Section& s : sections_) {
    if (!SameText(s.name, section)) continue;
    for (const Entry& e : s.entries) {
      if (SameText(e.key, key)) return &e;
    }
  }
  return nullptr;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                const std::string& default_value) const {
  const Entry* e = Find(section, key);
  return e != nullptr ? e->value : default_value;
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int default_value) const {
  const Entry* e = Find(section, key);
  int v = 0;
  // An empty value or any text ParseInt rejects gives default_value, just as a missing key does.
  if (e != nullptr && ParseInt(e->value, v)) return v;
  return default_value;
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
  return Find(section, key) != nullptr;
}

StringList IniFile::ReadSectionValues(std::string_view section) const {
  section = TrimSpacesAndTabs(section);
  StringList out;
  for (const Section& s : sections_) {
    if (!SameText(s.name, section)) continue;
    for (const Entry& e : s.entries) out.Add(e.key + "=" + e.value);
  }
  return out;
}

StringList IniFile::ReadSection(std::string_view section) const {
  section = TrimSpacesAndTabs(section);
  StringList out;
  for (const Section& s : sections_) {
    if (!SameText(s.name, section)) continue;
    for (const Entry& e : s.entries) out.Add(e.key);
  }
  return out;
}

}  // namespace qrv
