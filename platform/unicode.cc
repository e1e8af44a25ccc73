/*
 * Converts between UTF-8 bytes, code points and UTF-16 units. NextCodePoint is the single UTF-8
 * decoder: Utf8ToUtf16 calls it in a loop and turns each refusal into U+FFFD for one byte.
 * Utf16ToUtf8 pairs surrogates itself and writes through AppendUtf8, and Utf16BytesToUtf8 first
 * assembles units from bytes and then hands them to Utf16ToUtf8.
 */
#include "platform/unicode.h"

namespace qrv {

size_t Utf8SequenceLength(unsigned char lead) {
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF8) return 4;
  return 1;
}

// Requires i < s.size(). Example: for E4 B8 AD, the lead byte gives 4, then (4<<6)|0x38 = 0x138
// and (0x138<<6)|0x2D = 0x4E2D, and i advances by 3.
int32_t NextCodePoint(std::string_view s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    ++i;
    return c;
  }
  const size_t len = Utf8SequenceLength(c);
  if (len == 1) return -1;
  // The lead byte's payload: 5, 4 or 3 bits for sequences of 2, 3 or 4 bytes.
  int32_t cp = c & (0x7F >> len);
  if (i + len > s.size()) return -1;
  for (size_t k = 1; k < len; ++k) {
    unsigned char cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (cc & 0x3F);
  }
  // Indexed by length, this is the smallest code point each length may carry; anything smaller is
  // overlong, as C0 AF giving 0x2F.
  static const int32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  i += len;
  return cp;
}

size_t Utf8PartLength(std::string_view text, size_t max_bytes) {
  if (text.size() <= max_bytes) return text.size();
  // Back to the start of the character at the cut: at most three
  // continuation bytes (10xxxxxx) belong to the character before it.
  for (size_t cut = max_bytes; cut + 3 >= max_bytes && cut > 0; --cut) {
    if ((static_cast<unsigned char>(text[cut]) & 0xC0) != 0x80) return cut;
  }
  return max_bytes;  // no character starts there: bytes that are not UTF-8
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    int32_t cp = NextCodePoint(text, i);
    if (cp < 0) {
      out += char16_t(0xFFFD);
      // NextCodePoint left i unchanged, so each refusal consumes one byte; a truncated E4 B8 gives
      // two U+FFFD.
      ++i;
    } else if (cp >= 0x10000) {
      // Example: 0x1F600 less 0x10000 is 0xF600, which gives D83D and DE00.
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

std::string Utf16BytesToUtf8(std::string_view bytes, bool little_endian) {
  std::u16string units(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) {
    const auto b0 = static_cast<unsigned char>(bytes[2 * i]);
    const auto b1 = static_cast<unsigned char>(bytes[2 * i + 1]);
    units[i] = static_cast<char16_t>(little_endian ? (b0 | (b1 << 8)) : ((b0 << 8) | b1));
  }
  return Utf16ToUtf8(units);
}

}  // namespace qrv
