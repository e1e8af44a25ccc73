#include "platform/registry_parse.h"

#include <cstdint>

#include "platform/trim.h"
#include "platform/unicode.h"

namespace qrv {

namespace {

inline char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Lower(c);
  return out;
}

// Reads a quoted string starting at s[pos] == '"'. Only \\ and \" are
// escapes; any other backslash is kept as it is, so a hand-written
// "D:\Srv" still means what its author meant. On success pos is just past the
// closing quote; false when the line ends before the string does.
bool ReadQuoted(std::string_view s, size_t& pos, std::string& out) {
  out.clear();
  size_t i = pos + 1;
  while (i < s.size()) {
    char c = s[i];
    if (c == '"') {
      pos = i + 1;
      return true;
    }
    if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
      out += s[i + 1];
      i += 2;
      continue;
    }
    out += c;
    ++i;
  }
  return false;
}

// One line ends at CR, LF or CR LF.
std::string_view NextLine(std::string_view text, size_t& pos) {
  size_t start = pos;
  while (pos < text.size() && text[pos] != '\r' && text[pos] != '\n') ++pos;
  std::string_view line = text.substr(start, pos - start);
  if (pos < text.size() && text[pos] == '\r') ++pos;
  if (pos < text.size() && text[pos] == '\n') ++pos;
  return line;
}

}  // namespace

void RegistryKeyData::Set(std::string name, std::string data) {
  auto [it, inserted] = index.emplace(LowerAscii(name), values.size());
  if (inserted) {
    values.emplace_back(std::move(name), std::move(data));
  } else {
    values[it->second].second = std::move(data);
  }
}

const std::string* RegistryKeyData::Find(std::string_view name) const {
  auto it = index.find(LowerAscii(name));
  return it == index.end() ? nullptr : &values[it->second].second;
}

std::string NormalizeRegistryKey(std::string_view path) {
  path = TrimSpacesAndTabs(path);
  std::string out;
  out.reserve(path.size() + 16);
  bool last_was_sep = true;  // drops leading backslashes
  for (char c : path) {
    if (c == '\\') {
      if (!last_was_sep) out += '\\';
      last_was_sep = true;
    } else {
      out += Lower(c);
      last_was_sep = false;
    }
  }
  while (!out.empty() && (out.back() == '\\' || IsBlank(out.back()))) out.pop_back();
  size_t sep = out.find('\\');
  std::string_view hive = std::string_view(out).substr(0, sep);
  std::string rest = sep == std::string::npos ? std::string() : out.substr(sep);
  if (hive == "hkey_local_machine" || hive == "hklm") return "hkey_local_machine" + rest;
  if (hive == "hkey_classes_root" || hive == "hkcr") return "hkey_classes_root" + rest;
  return std::string();
}

std::string DecodeTextFile(std::string_view bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    return Utf16BytesToUtf8(bytes.substr(2), true);
  }
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
      static_cast<unsigned char>(bytes[1]) == 0xFF) {
    return Utf16BytesToUtf8(bytes.substr(2), false);
  }
  if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
      static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF) {
    bytes.remove_prefix(3);
  }
  return std::string(bytes);
}

RegistryKeyMap ParseRegistryText(std::string_view bytes) {
  const std::string text = DecodeTextFile(bytes);
  const std::string_view all(text);
  RegistryKeyMap keys;
  RegistryKeyData* current = nullptr;  // null: outside any key we keep
  std::string name, data;
  size_t pos = 0;
  while (pos < all.size()) {
    std::string_view line = TrimSpacesAndTabs(NextLine(all, pos));
    if (line.empty() || line.front() == ';') continue;

    if (line.front() == '[') {
      size_t close = line.rfind(']');
      if (close == std::string_view::npos || (line.size() > 1 && line[1] == '-')) {
        current = nullptr;  // malformed header or a deletion: its values are not ours
        continue;
      }
      std::string key = NormalizeRegistryKey(line.substr(1, close - 1));
      current = key.empty() ? nullptr : &keys[key];
      continue;
    }

    // A value line: "name"=... or @=...
    size_t i = 0;
    bool named = false;
    if (line.front() == '@') {
      name.clear();
      i = 1;
      named = true;
    } else if (line.front() == '"') {
      named = ReadQuoted(line, i, name);
    }
    if (!named) continue;
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size() || line[i] != '=') continue;
    ++i;
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i < line.size() && line[i] == '"') {
      if (ReadQuoted(line, i, data) && current != nullptr) current->Set(name, data);
      continue;
    }
    // dword:, hex:, hex(n): and the like. Long binary data goes on over lines
    // that end in a backslash; skip them all.
    std::string_view rest = line;
    while (!rest.empty() && rest.back() == '\\' && pos < all.size()) {
      rest = TrimSpacesAndTabs(NextLine(all, pos));
    }
  }
  return keys;
}

}  // namespace qrv
