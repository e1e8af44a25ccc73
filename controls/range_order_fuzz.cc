// Fuzz target: arbitrary texts (NUL, control characters, bytes that are no
// UTF-8, the condition marks, huge texts) and arbitrary settings through range
// ordering and its date reading. Nothing may escape: a crash, a sanitizer
// report or any exception is a finding.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "controls/range_order.h"
#include "tests/support/fuzz_text.h"
#include "util/conditions.h"

namespace qrv {
namespace {

std::string Text(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
      return std::string(RangeMark) + in.ConsumeRandomLengthString(4);
    case 1:
      return std::string(ListMark) + in.ConsumeRandomLengthString(4);
    case 2:  // huge: a pattern repeated up to a megabyte
      return testing::HugeText(in);
    default:
      return in.ConsumeRandomLengthString(24);
  }
}

void DriveRangeOrder(FuzzedDataProvider& in) {
  RangeOrderSettings s;
  s.mask = in.ConsumeRandomLengthString(8);
  s.value_type = static_cast<TValueType>(in.ConsumeIntegralInRange(0, 5));
  s.auto_change_date_site = in.ConsumeBool();
  s.date_type = static_cast<TDateType>(in.ConsumeIntegralInRange(0, 5));
  s.date_sign = in.ConsumeRandomLengthString(3);
  s.blank_text = in.ConsumeRandomLengthString(12);
  s.use_discard = in.ConsumeBool();
  s.discard = in.ConsumeRandomLengthString(8);
  std::string begin = Text(in);
  std::string end = in.ConsumeRandomLengthString(24);
  OrderRange(begin, end, s);
  ReadRangeDate(end, s.date_type, s.date_sign, s.blank_text);
  CountSeparators(begin, s.date_sign);
}

}  // namespace
}  // namespace qrv

// Range ordering compares texts in the system code page; a registry file of
// our own sets it to GBK so that arbitrary bytes go through the conversion.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = std::getenv("TMPDIR");
  static std::string path =
      std::string(tmp && *tmp ? tmp : "/tmp") + "/range_order_fuzz_" + std::to_string(getpid()) + ".reg";
  std::ofstream out(path, std::ios::trunc);
  out << "Windows Registry Editor Version 5.00\r\n\r\n"
         "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage]\r\n"
         "\"ACP\"=\"936\"\r\n";
  out.close();
  setenv("QRV_REGISTRY", path.c_str(), 1);
  std::atexit([] { std::remove(path.c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  qrv::DriveRangeOrder(in);
  return 0;
}
