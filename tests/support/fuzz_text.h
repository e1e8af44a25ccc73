// Fuzz-only: texts that the fuzz targets share, drawn from the fuzzer's data.
#ifndef QRV_TESTS_SUPPORT_FUZZ_TEXT_H_
#define QRV_TESTS_SUPPORT_FUZZ_TEXT_H_

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <string>

namespace qrv::testing {

// A short pattern from the data repeated to a size of 2^0 .. 2^20 bytes:
// mostly small, now and then a megabyte.
inline std::string HugeText(FuzzedDataProvider& in) {
  std::string unit = in.ConsumeRandomLengthString(8);
  if (unit.empty()) unit = "'";
  const size_t size = size_t{1} << in.ConsumeIntegralInRange(0, 20);
  std::string s;
  s.reserve(size + unit.size());
  while (s.size() < size) s += unit;
  return s;
}

}  // namespace qrv::testing

#endif  // QRV_TESTS_SUPPORT_FUZZ_TEXT_H_
