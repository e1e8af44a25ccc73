// Keys of bounded size for texts of any length: account labels, categories
// and voucher keys are held for the whole file or the whole set, and one
// line may be 16 MiB long. A text up to kKeptBytes long is its own key; a
// longer one is its first kKeptBytes bytes, a NUL and two 64-bit hashes of
// the whole text, so that two long texts that differ only at the end still
// have different keys (short of a hash collision). Pure; thread-safe.
#ifndef QRV_HOST_VALIDATE_BOUNDED_KEY_H_
#define QRV_HOST_VALIDATE_BOUNDED_KEY_H_

#include <string>
#include <string_view>

namespace qrv::validate {

constexpr size_t kKeptBytes = 128;

std::string BoundedKey(std::string_view text);

}  // namespace qrv::validate

#endif  // QRV_HOST_VALIDATE_BOUNDED_KEY_H_
