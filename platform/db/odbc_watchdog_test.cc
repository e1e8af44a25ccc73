// The watchdog on real sockets: a read that waits on a peer that never
// answers is ended; calls that each end in time are left alone however long
// the session lasts; the connection's socket is told from the others.
#include "platform/db/odbc_watchdog.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "tests/support/temp_dir.h"

namespace qrv::db {
namespace {

using std::chrono::milliseconds;

struct SocketPair {
  int fd[2] = {-1, -1};
  SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fd), 0); }
  ~SocketPair() {
    for (int f : fd) close(f);
  }
};

TEST(CallWatchdogTest, EndsACallThatWaitsOnASilentPeer) {
  SocketPair pair;
  CallWatchdog watchdog(pair.fd[0], milliseconds(300));
  ssize_t got;
  {
    CallWatchdog::Call call(&watchdog);
    char byte;
    got = recv(pair.fd[0], &byte, 1, 0);  // the peer never writes
  }
  EXPECT_EQ(got, 0);
  EXPECT_TRUE(watchdog.Fired());
}

TEST(CallWatchdogTest, LeavesCallsThatEndInTimeAlone) {
  SocketPair pair;
  CallWatchdog watchdog(pair.fd[0], milliseconds(200));
  // Many calls, nested ones among them, over several times the limit; the
  // time between calls does not count.
  const auto end = std::chrono::steady_clock::now() + milliseconds(1500);
  while (std::chrono::steady_clock::now() < end) {
    {
      CallWatchdog::Call outer(&watchdog);
      CallWatchdog::Call inner(&watchdog);
    }
    std::this_thread::sleep_for(milliseconds(5));
  }
  EXPECT_FALSE(watchdog.Fired());
  char byte = 'x';
  EXPECT_EQ(send(pair.fd[1], &byte, 1, 0), 1);
  EXPECT_EQ(recv(pair.fd[0], &byte, 1, 0), 1);  // the socket still works
}

TEST(NewStreamSocketTest, TheOneConnectedStreamSocketThatConnectingAdded) {
  testing::TempDir dir;
  const std::string path = dir.File("s");
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);

  const SocketSet before = OpenSockets();
  const int unconnected = socket(AF_UNIX, SOCK_STREAM, 0);
  const int datagram = socket(AF_UNIX, SOCK_DGRAM, 0);
  EXPECT_EQ(NewStreamSocket(before, OpenSockets()), -1);  // none connected

  const int client = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(NewStreamSocket(before, OpenSockets()), client);

  const int second = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(connect(second, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(NewStreamSocket(before, OpenSockets()), -1);  // which one is not known

  for (int fd : {second, client, datagram, unconnected, listener}) close(fd);
}

}  // namespace
}  // namespace qrv::db
