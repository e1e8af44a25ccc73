// Texts shown inside messages: a value read from a database or a queue entry
// may hold anything, and a message that quotes it must stay one readable line
// that no terminal, log or C-string reader cuts short or rewrites. Pure
// functions; thread-safe.
#ifndef QRV_PLATFORM_VISIBLE_TEXT_H_
#define QRV_PLATFORM_VISIBLE_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace qrv {

// The text with every character that does not show as itself written as an
// escape: CR, LF, TAB and NUL as \r, \n, \t and \0, other control bytes and
// bytes that are not UTF-8 as \xNN, C1 controls, line and paragraph
// separators and bidirectional controls as \uNNNN. At most max_chars
// characters of the text are shown; a longer text ends in "...".
std::string VisibleText(std::string_view utf8, size_t max_chars = 80);

// The character that starts at byte `at` of a UTF-8 text, for a message:
// "U+00E9 'é'", "U+0000" (a character that does not show is named by its
// code alone) or "the byte 0xFF, which is not UTF-8".
std::string DescribeCharacter(std::string_view utf8, size_t at);

// The number, from 1, of the character that starts at byte `at` (a byte that
// is not UTF-8 counts as one character).
size_t CharacterNumber(std::string_view utf8, size_t at);

}  // namespace qrv

#endif  // QRV_PLATFORM_VISIBLE_TEXT_H_
