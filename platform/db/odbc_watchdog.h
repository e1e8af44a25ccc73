// A guard for calls into an ODBC driver against a database server that stops
// answering. Some drivers wait for the server's answer without end: psqlODBC
// waits in libpq's poll() without a time limit, and its query timeout is the
// server's statement_timeout, which a server that does not run cannot apply.
// The watchdog is a thread beside the session: when one call has waited
// longer than its limit, it shuts the connection's socket down, so that the
// waiting read returns at once and the driver reports a lost connection. The
// connection is then unusable; the session reports the timeout instead of the
// driver's message.
//
// The socket is found by what connecting adds: the stream sockets open in the
// process before and after the driver connects (OpenSockets, NewStreamSocket).
// Where that is not exactly one socket (a driver without a socket, another
// thread that opened one meanwhile), the session goes without a watchdog.
#ifndef QRV_PLATFORM_DB_ODBC_WATCHDOG_H_
#define QRV_PLATFORM_DB_ODBC_WATCHDOG_H_

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

namespace qrv::db {

// The sockets open in this process, each as its descriptor and inode (a
// descriptor closed and reused meanwhile counts as a new socket).
using SocketSet = std::set<std::pair<int, ino_t>>;
SocketSet OpenSockets();

// The one connected stream socket of `after` that is not in `before`; -1
// when there is none or more than one.
int NewStreamSocket(const SocketSet& before, const SocketSet& after);

class CallWatchdog {
 public:
  // Watches the calls on the connection whose socket is fd (owned by the
  // driver, never closed here). A call that waits longer than limit shuts the
  // socket down.
  CallWatchdog(int fd, std::chrono::milliseconds limit);
  ~CallWatchdog();
  CallWatchdog(const CallWatchdog&) = delete;
  CallWatchdog& operator=(const CallWatchdog&) = delete;

  // True once the watchdog has shut the socket down.
  bool Fired() const { return fired_.load(); }

  // One call into the driver, from construction to destruction; nested calls
  // count as their outermost one. A null watchdog watches nothing. Only the
  // session's own thread makes calls.
  class Call {
   public:
    explicit Call(CallWatchdog* watchdog);
    ~Call();
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

   private:
    CallWatchdog* watchdog_;
  };

 private:
  void Watch();
  void Step();  // a call begins or ends

  const int fd_;
  const std::chrono::milliseconds limit_;
  // Odd while a call runs; each call moves it on by two, so the thread tells
  // one long call from many short ones.
  std::atomic<uint64_t> calls_{0};
  int depth_ = 0;  // nesting of Call, the session's thread only
  std::atomic<bool> fired_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace qrv::db

#endif  // QRV_PLATFORM_DB_ODBC_WATCHDOG_H_
