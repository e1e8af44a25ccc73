/*
 * Encodes and decodes the profile's password form with per-position byte rotations and hexadecimal
 * digits, mapping the empty password to and from a marker text. Decoding reports a bad digit pair
 * to the alert log as a conversion error instead of throwing.
 */
#include "profile/password.h"

#include <cstdint>

#include "platform/exception.h"
#include "profile/alert_log.h"

namespace qrv {

namespace {

// A text that is not the number it should be; the exception report names
// this category as the conversion error of the suite's other programs.
class ConvertError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EConvertError"; }
};

inline uint8_t RotateRight(uint8_t b, int n) {
  n &= 7;
  // The n == 0 branch avoids a shift by 8 and keeps every eighth character unrotated.
  return n == 0 ? b : static_cast<uint8_t>((b >> n) | (b << (8 - n)));
}

inline uint8_t RotateLeft(uint8_t b, int n) {
  n &= 7;
  return n == 0 ? b : static_cast<uint8_t>((b << n) | (b >> (8 - n)));
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string EncodePassword(const std::string& password) {
  static const char kDigits[] = "0123456789ABCDEF";
  const std::string& plain = password.empty() ? std::string(kEmptyPasswordMarker) : password;
  std::string out;
  out.reserve(plain.size() * 2);
  for (size_t i = 0; i < plain.size(); ++i) {
    // Zero-based i rotates by (i + 1) mod 8, so 'a' (0x61) in first position rotates right by 1 to
    // 0xB0 and is stored as "B0".
    uint8_t b = RotateRight(static_cast<uint8_t>(plain[i]), static_cast<int>((i + 1) % 8));
    out += kDigits[b >> 4];
    out += kDigits[b & 0x0F];
  }
  return out;
}

std::string DecodePassword(const std::string& stored) {
  std::string out;
  out.reserve(stored.size() / 2);
  // Counting i from 1 makes i mod 8 the same amount encoding used for that character, and the 2 *
  // i <= size test drops a trailing unpaired digit.
  for (size_t i = 1; 2 * i <= stored.size(); ++i) {
    int hi = HexValue(stored[2 * i - 2]);
    int lo = HexValue(stored[2 * i - 1]);
    if (hi < 0 || lo < 0) {
      ConvertError error("'" + stored.substr(2 * i - 2, 2) + "' is not a valid integer value");
      LogException(&error, EncodePassword("DecodeSQLSa"), "解析 Sa 时发生错误!");
      return kPasswordError;
    }
    out += static_cast<char>(RotateLeft(static_cast<uint8_t>(hi * 16 + lo), static_cast<int>(i % 8)));
  }
  if (out == kEmptyPasswordMarker) return std::string();
  return out;
}

}  // namespace qrv
