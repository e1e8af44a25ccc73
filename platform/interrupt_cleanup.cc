/*
 * Keeps a fixed table of paths that a SIGTERM or SIGINT handler removes before passing the signal
 * on to the action that was in place before. Listing the first path installs the handlers and
 * unlisting the last puts the saved ones back, both under g_mutex; the handler itself reads only
 * the fixed arrays and sig_atomic_t flags. A counted deferral makes the handler just note the
 * signal, which the end of the outermost deferral raises again.
 */
#include "platform/interrupt_cleanup.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace qrv {

namespace {

constexpr int kSlots = 32;
constexpr int kSignals[] = {SIGTERM, SIGINT};

// Read by the handler: only fixed storage and sig_atomic_t flags.
char g_paths[kSlots][PATH_MAX];
volatile sig_atomic_t g_used[kSlots];
volatile sig_atomic_t g_deferring = 0;
volatile sig_atomic_t g_deferred_signal = 0;
struct sigaction g_previous[2];
bool g_installed[2] = {false, false};

std::mutex g_mutex;
int g_listed = 0;
int g_deferrals = 0;

int IndexOf(int sig) { return sig == SIGTERM ? 0 : 1; }

void OnSignal(int sig, siginfo_t* info, void* context) {
  if (g_deferring) {
    // Only the latest signal is kept, and no file is removed while deferring.
    g_deferred_signal = sig;
    return;
  }
  // unlink may change errno, and the interrupted code must find it as it was.
  const int saved_errno = errno;
  for (int i = 0; i < kSlots; ++i) {
    if (g_used[i]) unlink(g_paths[i]);
  }
  const struct sigaction& previous = g_previous[IndexOf(sig)];
  if (previous.sa_flags & SA_SIGINFO) {
    previous.sa_sigaction(sig, info, context);
  } else if (previous.sa_handler == SIG_DFL) {
    // The default action, delivered when this handler returns.
    signal(sig, SIG_DFL);
    raise(sig);
  } else if (previous.sa_handler != SIG_IGN) {
    previous.sa_handler(sig);
  }
  errno = saved_errno;
}

void Install() {
  for (int sig : kSignals) {
    const int i = IndexOf(sig);
    struct sigaction current;
    if (sigaction(sig, nullptr, &current) != 0) continue;
    if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) continue;
    struct sigaction ours;
    std::memset(&ours, 0, sizeof ours);
    ours.sa_sigaction = OnSignal;
    ours.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&ours.sa_mask);
    // Both signals are blocked while the handler runs, so the other one cannot start it again
    // halfway through.
    for (int other : kSignals) sigaddset(&ours.sa_mask, other);
    g_previous[i] = current;
    g_installed[i] = sigaction(sig, &ours, nullptr) == 0;
  }
}

void Restore() {
  for (int sig : kSignals) {
    const int i = IndexOf(sig);
    if (g_installed[i]) sigaction(sig, &g_previous[i], nullptr);
    g_installed[i] = false;
  }
}

}  // namespace

int ListForInterrupt(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  std::lock_guard<std::mutex> lock(g_mutex);
  for (int i = 0; i < kSlots; ++i) {
    if (g_used[i]) continue;
    std::memcpy(g_paths[i], path.c_str(), path.size() + 1);
    // The flag is set only after the path is copied, so the handler never unlinks a half-written
    // path.
    g_used[i] = 1;
    if (g_listed++ == 0) Install();
    return i;
  }
  return -1;
}

void UnlistForInterrupt(int slot) {
  if (slot < 0 || slot >= kSlots) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_used[slot]) return;
  g_used[slot] = 0;
  if (--g_listed == 0) Restore();
}

InterruptDeferral::InterruptDeferral() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_deferrals++ == 0) g_deferring = 1;
}

InterruptDeferral::~InterruptDeferral() {
  int sig = 0;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (--g_deferrals == 0) {
      g_deferring = 0;
      sig = g_deferred_signal;
      g_deferred_signal = 0;
    }
  }
  if (sig != 0) raise(sig);
}

}  // namespace qrv
