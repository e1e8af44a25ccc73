// IniFile: read-only access to a profile (ini) file with the Windows profile
// rules. Lines are "[section]" headers, "key=value" entries and comment lines
// starting with ";". Section and key names match without regard to ASCII
// case; blanks around names and values are dropped; a value enclosed in a
// matching pair of double quotes loses them; the first match in file order
// wins (a section that occurs twice is searched in both places, the first one
// first). A missing or unreadable file behaves as an empty one, and every read
// of an absent key gives the caller's default; ReadProblem tells why a file
// was not read (it is missing, not a regular file, or larger than
// kMaxProfileFileBytes). UTF-8 (with or without a byte-order mark) and UTF-16
// files with a byte-order mark are read.
//
// The file is read once, in the constructor; no handle stays open. Damaged
// content (binary bytes, endless lines, unbalanced brackets) is read as far
// as it makes sense and never fails. Thread-compatible.
#ifndef QRV_PLATFORM_INI_FILE_H_
#define QRV_PLATFORM_INI_FILE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/string_list.h"

namespace qrv {

// The largest profile file read: a profile takes a few kilobytes.
inline constexpr int64_t kMaxProfileFileBytes = int64_t{16} << 20;

class IniFile {
 public:
  // Reads the file at path (a missing file gives an empty profile).
  explicit IniFile(const std::string& path);
  // A profile from text already in memory (tests, fuzzing).
  static IniFile FromText(std::string_view text);

  const std::string& FileName() const { return path_; }
  // Why the file was not read ("No such file or directory", "it is not a
  // regular file (a FIFO)"); empty when it was, and for a profile from text.
  const std::string& ReadProblem() const { return read_problem_; }

  // The value of key in section, or default_value when either is absent. A
  // key that is present with an empty value gives the empty text.
  std::string ReadString(std::string_view section, std::string_view key,
                         const std::string& default_value) const;
  // The value read as a decimal (or "$"/"0x" hexadecimal) 32-bit integer;
  // default_value when absent or not such a number.
  int ReadInteger(std::string_view section, std::string_view key, int default_value) const;
  // True when the section has the key.
  bool ValueExists(std::string_view section, std::string_view key) const;
  // The entries of the section in file order, each as "key=value" (a line
  // without "=" gives "line="). Empty when the section is absent.
  StringList ReadSectionValues(std::string_view section) const;
  // The key names of the section in file order.
  StringList ReadSection(std::string_view section) const;

 private:
  struct Entry {
    std::string key;
    std::string value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };

  IniFile() = default;
  void Parse(std::string_view bytes);
  const Entry* Find(std::string_view section, std::string_view key) const;

  std::string path_;
  std::string read_problem_;
  std::vector<Section> sections_;
};

}  // namespace qrv

#endif  // QRV_PLATFORM_INI_FILE_H_
