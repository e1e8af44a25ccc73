/*
 * Implements StringList's line rules and single-pass helpers that produce the same text without
 * building a list. SetText and AppendNormalizedLines share one scan: a line runs to the next CR or
 * LF, then one CR and then one LF are skipped, so CR LF is one break while LF CR is two. Every
 * name lookup goes through IndexOfName, which compares the text before the first "=" with
 * SameText.
 */
#include "platform/string_list.h"

namespace qrv {

namespace {
// Only ASCII A-Z is folded; any other byte compares exactly.
inline char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
}  // namespace

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

std::string StringList::Text() const {
  size_t total = 0;
  // Each line adds two bytes for CR LF, so one reserve covers the whole join.
  for (const auto& l : lines_) total += l.size() + 2;
  std::string out;
  out.reserve(total);
  for (const auto& l : lines_) {
    out += l;
    out += "\r\n";
  }
  return out;
}

void StringList::SetText(std::string_view text) {
  lines_.clear();
  size_t i = 0, n = text.size();
  // Empty text gives no lines; "a\r\n" gives only "a", since the loop ends once the final break is
  // consumed, while "\n\n" gives two empty lines.
  while (i < n) {
    size_t start = i;
    while (i < n && text[i] != '\r' && text[i] != '\n') ++i;
    lines_.emplace_back(text.substr(start, i - start));
    if (i < n && text[i] == '\r') ++i;
    if (i < n && text[i] == '\n') ++i;
  }
}

void AppendNormalizedLines(std::string& out, std::string_view text) {
  size_t i = 0, n = text.size();
  while (i < n) {
    size_t start = i;
    while (i < n && text[i] != '\r' && text[i] != '\n') ++i;
    out.append(text.data() + start, i - start);
    out += "\r\n";
    if (i < n && text[i] == '\r') ++i;
    if (i < n && text[i] == '\n') ++i;
  }
}

void AppendListLine(std::string& out, std::string_view line) {
  // Worked: "a\n" gives "a\r\n" here plus the extra CR LF below, "a\r\n\r\n", the same as
  // AppendNormalizedLines on "a\n\r\n".
  AppendNormalizedLines(out, line);
  // A line that is empty or ends in a break contributes one more (empty) line.
  if (line.empty() || line.back() == '\r' || line.back() == '\n') out += "\r\n";
}

int StringList::IndexOfName(std::string_view name) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    std::string_view l = lines_[i];
    size_t eq = l.find('=');
    // A line without "=" never matches, even when it equals the name, and the first match wins
    // over later duplicates.
    if (eq != std::string_view::npos && SameText(l.substr(0, eq), name)) return static_cast<int>(i);
  }
  return -1;
}

std::string StringList::Value(std::string_view name) const {
  int i = IndexOfName(name);
  return i < 0 ? std::string() : ValueAt(i);
}

void StringList::SetValue(std::string_view name, std::string_view value) {
  std::string line(name);
  line += '=';
  line += value;
  int i = IndexOfName(name);
  if (i < 0) {
    lines_.push_back(std::move(line));
  } else {
    // The replaced line takes the case of the name given now.
    lines_[static_cast<size_t>(i)] = std::move(line);
  }
}

std::string StringList::NameAt(int i) const {
  const std::string& l = lines_[static_cast<size_t>(i)];
  size_t eq = l.find('=');
  return eq == std::string::npos ? l : l.substr(0, eq);
}

std::string StringList::ValueAt(int i) const {
  const std::string& l = lines_[static_cast<size_t>(i)];
  size_t eq = l.find('=');
  // Splits at the first "=", so "a=b=c" gives "b=c".
  return eq == std::string::npos ? std::string() : l.substr(eq + 1);
}

}  // namespace qrv
