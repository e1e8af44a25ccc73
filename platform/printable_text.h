// Characters that do not show as themselves. A name or a value can hold
// characters a reader never sees: control characters (a NUL ends the text
// for every C string it passes through), bidirectional controls (U+202E
// makes "\u202eNIMDA" display as "ADMIN"), invisible format characters and
// bytes that are not UTF-8. Names that such a character would disguise are
// refused (plain_names.h); messages quote values with these characters
// written as escapes, so that they show the whole value as it is.
// Pure functions; thread-safe.
#ifndef QRV_PLATFORM_PRINTABLE_TEXT_H_
#define QRV_PLATFORM_PRINTABLE_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace qrv {

// The offset of the first character of text that does not show as itself:
// a control character (U+0000-U+001F, U+007F-U+009F), a format character
// (bidirectional controls, zero-width characters, the byte-order mark, soft
// hyphen and the like), a line or paragraph separator, an invisible filler,
// a noncharacter, or a byte that is not part of well-formed UTF-8.
// npos when there is none.
size_t FindNonPrinting(std::string_view text);

// The character at text[offset] named for a message: "NUL", "U+202E",
// "the byte 0xFF (not UTF-8)".
std::string NameCharacterAt(std::string_view text, size_t offset);

// text with every character that FindNonPrinting would find written as an
// escape: \0 (NUL), \t, \r, \n, \xHH (other control characters and bytes
// that are not UTF-8), \uHHHH or \UHHHHHHHH (the others). Every other
// character, backslashes included, is kept as it is: the result is for
// reading, not for parsing back.
std::string EscapeNonPrinting(std::string_view text);

// text escaped as above and put in double quotes, for a message. A text
// longer than max_bytes is cut (at a character) and told by its size:
// "ABC..." (40000000 bytes).
std::string QuoteText(std::string_view text, size_t max_bytes = 200);

// text escaped as EscapeNonPrinting does, without quotes, for a message
// that names a value in its own words: at most max_chars characters of it,
// then "..." where it was cut.
std::string VisibleText(std::string_view text, size_t max_chars = 80);

// The character that starts at byte `at`, described for a message about
// that character: "U+00E9 'é'", "U+0000" (a character that does not show as
// itself is named by its code alone) or "the byte 0xFF, which is not UTF-8".
std::string DescribeCharacter(std::string_view text, size_t at);

// The number, from 1, of the character that starts at byte `at` (a byte that
// is not UTF-8 counts as one character).
size_t CharacterNumber(std::string_view text, size_t at);

}  // namespace qrv

#endif  // QRV_PLATFORM_PRINTABLE_TEXT_H_
