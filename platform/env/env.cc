#include "platform/env/env.h"

#include <atomic>

#include "platform/env/posix_env.h"

namespace qrv {

namespace {

// The default a program installed; null for the POSIX one.
std::atomic<Env*> g_default{nullptr};

}  // namespace

WritableFile::~WritableFile() = default;
ReadableFile::~ReadableFile() = default;
Directory::~Directory() = default;
Env::~Env() = default;

Env* Env::Default() {
  Env* env = g_default.load(std::memory_order_acquire);
  return env != nullptr ? env : PosixDefaultEnv();
}

void SetDefaultEnv(Env* env) { g_default.store(env, std::memory_order_release); }

}  // namespace qrv
