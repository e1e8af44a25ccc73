// qrvbatch_faulty: the test build of the host. It installs the
// fault-injecting Env (tests/support/fault_env.h) as the default of its
// process, which the plug-in it loads shares, and then runs qrvbatch's own
// command line. Its options come first and are taken off:
//
//   qrvbatch_faulty [--fail=OPERATION:NAME[:N]] [--pause-at-row=QUERY:N:PATH] ARGS...
//
// --fail          fails that file operation from its N-th time on (FileFault).
// --pause-at-row  when the query QUERY stands on row N, creates PATH.reached
//                 and waits until PATH.go exists (at most 60 seconds), so
//                 that a test can act at that moment: end the process, stop
//                 the database server, run another session.
// Never installed: a test program of the build tree only.
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/qrvbatch.h"
#include "tests/support/fault_env.h"

namespace {

using qrv::testing::FaultEnv;

void WaitAt(const std::string& path) {
  const std::string reached = path + ".reached";
  const int fd = open(reached.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) close(fd);
  const std::string go = path + ".go";
  for (int i = 0; i < 6000 && access(go.c_str(), F_OK) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Reads "QUERY:N:PATH" into env; false when it is not of that form.
bool AddPause(std::string_view text, FaultEnv& env) {
  const size_t first = text.find(':');
  const size_t second = first == text.npos ? text.npos : text.find(':', first + 1);
  if (second == text.npos) return false;
  int64_t row = 0;
  const auto res = std::from_chars(text.data() + first + 1, text.data() + second, row);
  if (res.ec != std::errc() || res.ptr != text.data() + second || row <= 0) return false;
  env.AtRow(std::string(text.substr(0, first)), row,
            [path = std::string(text.substr(second + 1))] { WaitAt(path); });
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  FaultEnv env;
  std::vector<char*> args = {argv[0]};
  int i = 1;
  for (; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.rfind("--fail=", 0) == 0) {
      qrv::testing::FileFault fault;
      std::string why;
      if (!qrv::testing::ParseFileFault(arg.substr(7), &fault, &why)) {
        std::fprintf(stderr, "qrvbatch_faulty: %s\n", why.c_str());
        return 2;
      }
      env.SetFileFault(fault);
    } else if (arg.rfind("--pause-at-row=", 0) == 0) {
      if (!AddPause(arg.substr(15), env)) {
        std::fprintf(stderr, "qrvbatch_faulty: --pause-at-row is QUERY:N:PATH, N from 1\n");
        return 2;
      }
    } else {
      break;
    }
  }
  for (; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  qrv::testing::ScopedDefaultEnv scoped(&env);
  return qrv::QrvbatchMain(static_cast<int>(args.size()) - 1, args.data());
}
