/*
 * Both trims run one loop that strips matching bytes from the front and then from the back of a
 * view. The view results point into the caller's text and live only as long as it does;
 * TrimSpaceAndControls makes a copy.
 */
#include "platform/trim.h"

namespace qrv {

namespace {

// The cast keeps bytes above 127 positive where char is signed, so the "c <= ' '" test never
// matches a UTF-8 byte.
template <typename Removed>
std::string_view TrimWhile(std::string_view s, Removed removed) {
  while (!s.empty() && removed(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && removed(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string_view TrimSpaceAndControlsView(std::string_view s) {
  return TrimWhile(s, [](unsigned char c) { return c <= ' '; });
}

std::string TrimSpaceAndControls(std::string_view s) { return std::string(TrimSpaceAndControlsView(s)); }

std::string_view TrimSpacesAndTabs(std::string_view s) {
  return TrimWhile(s, [](unsigned char c) { return c == ' ' || c == '\t'; });
}

}  // namespace qrv
