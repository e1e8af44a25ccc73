/*
 * Parses QRV_TEST_PAUSE_AT_ROW into a TestPause for one query name, and PauseForTest carries out a
 * pause a caller got that way.
 */
#include "platform/db/test_pause.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "platform/string_list.h"

namespace qrv::db {

TestPause TestPauseFor(const std::string& query_name) {
  TestPause pause;
  const char* env = std::getenv("QRV_TEST_PAUSE_AT_ROW");
  if (env == nullptr) return pause;
  const std::string_view setting = env;
  const size_t first = setting.find(':');
  const size_t second = first == std::string_view::npos ? first : setting.find(':', first + 1);
  // With fewer than two colons, or another query's name, the pause keeps row 0: no pause.
  if (second == std::string_view::npos || !SameText(setting.substr(0, first), query_name)) return pause;
  int row = 0;
  auto res = std::from_chars(setting.data() + first + 1, setting.data() + second, row);
  // The row must be digits only and positive: "q:0:/p" and "q:3x:/p" give no pause.
  if (res.ec != std::errc() || res.ptr != setting.data() + second || row <= 0) return pause;
  pause.row = row;
  // All after the second colon is the path, so it may itself contain colons.
  pause.path = std::string(setting.substr(second + 1));
  return pause;
}

void PauseForTest(const TestPause& pause) {
  const std::string reached = pause.path + ".reached";
  const int fd = ::open(reached.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) ::close(fd);
  const std::string go = pause.path + ".go";
  // 6000 checks 10 ms apart bound the wait at about 60 seconds; it returns alike whether or not
  // PATH.go appeared.
  for (int i = 0; i < 6000 && ::access(go.c_str(), F_OK) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace qrv::db
