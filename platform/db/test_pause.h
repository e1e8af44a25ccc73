// A seam for tests that must act while a query stands at a chosen row, such as
// ending the server's side of a connection midway through a read. Inert
// unless the environment variable QRV_TEST_PAUSE_AT_ROW is set, which only the
// tests do:
//   QRV_TEST_PAUSE_AT_ROW=QUERY:N:PATH
// When the query named QUERY (compared without regard to case) reaches row N
// (counted from 1) of a run, the process creates the file PATH.reached and
// waits until PATH.go exists (at most 60 seconds), then reads on.
#ifndef QRV_PLATFORM_DB_TEST_PAUSE_H_
#define QRV_PLATFORM_DB_TEST_PAUSE_H_

#include <string>

namespace qrv::db {

struct TestPause {
  int row = 0;  // 0: no pause for this run
  std::string path;
};

// The pause asked for the query named query_name, read from the environment.
TestPause TestPauseFor(const std::string& query_name);

// Signals and waits as described above.
void PauseForTest(const TestPause& pause);

}  // namespace qrv::db

#endif  // QRV_PLATFORM_DB_TEST_PAUSE_H_
