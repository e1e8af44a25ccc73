// StringList: an ordered list of text lines with the framework's text rules.
//
// Text() joins the lines, each followed by CR LF (the last one too). SetText()
// breaks a text at each CR, LF or CR LF pair; a break at the very end does not
// start another line. Name=value access finds the first line whose part before
// "=" equals the name without regard to ASCII letter case.
//
// Not thread-safe; owned by its creator.
#ifndef QRV_PLATFORM_STRING_LIST_H_
#define QRV_PLATFORM_STRING_LIST_H_

#include <string>
#include <string_view>
#include <vector>

namespace qrv {

class StringList {
 public:
  StringList() = default;

  int Count() const { return static_cast<int>(lines_.size()); }
  bool Empty() const { return lines_.empty(); }
  const std::string& operator[](int i) const { return lines_[static_cast<size_t>(i)]; }
  std::string& operator[](int i) { return lines_[static_cast<size_t>(i)]; }
  void Add(std::string line) { lines_.push_back(std::move(line)); }
  void Clear() { lines_.clear(); }
  void Delete(int i) { lines_.erase(lines_.begin() + i); }
  const std::vector<std::string>& Lines() const { return lines_; }
  std::vector<std::string>& Lines() { return lines_; }

  std::string Text() const;
  void SetText(std::string_view text);

  // Index of the line "name=..." (name compared without regard to case), -1 if none.
  int IndexOfName(std::string_view name) const;
  // The value after "=" of that line, empty when absent.
  std::string Value(std::string_view name) const;
  // Replaces the line of that name, or appends "name=value".
  void SetValue(std::string_view name, std::string_view value);
  // The part before the first "=" of line i (the whole line when it has none).
  std::string NameAt(int i) const;
  std::string ValueAt(int i) const;

 private:
  std::vector<std::string> lines_;
};

// The text a StringList would give after SetText(text) and Text(): every lone
// CR or LF becomes CR LF and a text that does not end in a break gets one.
// Appends to out; one pass, no intermediate list.
void AppendNormalizedLines(std::string& out, std::string_view text);

// Appends what the line `line` of a list becomes when the list's text is
// split again into lines and joined: the same as
// AppendNormalizedLines(out, line + "\r\n"). One pass.
void AppendListLine(std::string& out, std::string_view line);

// ASCII case-insensitive equality.
bool SameText(std::string_view a, std::string_view b);

}  // namespace qrv

#endif  // QRV_PLATFORM_STRING_LIST_H_
