// Reading a queue entry: the parameter array of one run as a JSON array.
//
// A JSON string is a text, an integer an integer, a number with a fraction a
// floating-point number, null is Null, a nested array a variant array with
// lower bound 0, and {"empty": true} an unassigned element.
#ifndef QRV_HOST_ENTRY_FILE_H_
#define QRV_HOST_ENTRY_FILE_H_

#include <cstdint>
#include <string>

#include "platform/variant.h"

namespace qrv {

// The deepest nesting of arrays an entry may have: the parameter array, the
// job's array, a condition form and its pairs need four; the rest is slack.
inline constexpr int kMaxEntryDepth = 8;
// The largest entry file read: an entry is a few hundred bytes.
inline constexpr int64_t kMaxEntryBytes = int64_t{64} << 20;

// Parses the text of an entry. Raises qrv::Exception with the line and
// column of a syntax error, or naming the element that is not allowed (an
// object other than {"empty": true}, a text holding a NUL character).
Variant ParseEntry(const std::string& json_text);
// The text of an entry for `params`, which ParseEntry reads back as the same
// array (texts, integers, floating-point numbers, booleans, Null, Empty and
// one-dimensional arrays; a date or currency is written as its number).
// Raises qrv::Exception for an array that does not start at index 0.
std::string EntryJson(const Variant& params);
// Reads and parses an entry file; the message names the file. Refuses what
// is not a regular file (without waiting on a FIFO) and a file larger than
// kMaxEntryBytes.
Variant ReadEntryFile(const std::string& path);

}  // namespace qrv

#endif  // QRV_HOST_ENTRY_FILE_H_
