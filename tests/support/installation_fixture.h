// Test-only: a throw-away installation in a temporary directory, with its own
// registry file (QRV_REGISTRY points at it while the fixture lives), its own
// TMPDIR and a fixed clock (a FaultEnv installed as the default Env while the
// test runs; env_ sets other times). Never for production code.
#ifndef QRV_TESTS_SUPPORT_INSTALLATION_FIXTURE_H_
#define QRV_TESTS_SUPPORT_INSTALLATION_FIXTURE_H_

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/datetime.h"
#include "platform/os.h"
#include "tests/support/fault_env.h"
#include "tests/support/files.h"
#include "tests/support/registry_file.h"
#include "tests/support/temp_dir.h"

namespace qrv {

class InstallationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::make_unique<testing::TempDir>("qrvinst");
    root_ = dir_->Path();
    srv_ = root_ + "/srv";
    tmp_ = root_ + "/tmp";
    ForceDirectories(srv_);
    ForceDirectories(tmp_);
    registry_ = std::make_unique<testing::ScopedRegistry>(root_ + "/registry.reg");
    setenv("TMPDIR", tmp_.c_str(), 1);
    SetClock(2024, 1, 5, 10, 30, 0);
    scoped_env_ = std::make_unique<testing::ScopedDefaultEnv>(&env_);
  }
  void TearDown() override {
    scoped_env_.reset();
    unsetenv("TMPDIR");
    registry_.reset();
    dir_.reset();
  }

  static DateTime At(int y, int mo, int d, int h, int mi, int s) {
    DateTime day = 0;
    TryEncodeDate(y, mo, d, day);
    return day + (h * 3600 + mi * 60 + s) / 86400.0;
  }
  void SetClock(int y, int mo, int d, int h, int mi, int s) {
    DateTime t = At(y, mo, d, h, mi, s);
    env_.SetClock([t] { return t; });
  }

  // The registry file: the installation key with the given value lines
  // (already in export syntax), plus any further text.
  void WriteRegistry(const std::string& quintor_values, const std::string& more = "") {
    registry_->Write("[HKEY_LOCAL_MACHINE\\SOFTWARE\\QRV\\Quintor]\r\n" + quintor_values + "\r\n" + more);
  }
  // "ServerPath" (and "ClientPath") naming the test installation.
  std::string PathValues() const {
    return "\"ServerPath\"=\"" + srv_ + "\"\r\n\"ClientPath\"=\"" + srv_ + "\"\r\n";
  }

  static void WriteFile(const std::string& path, const std::string& text) { testing::WriteFile(path, text); }
  static std::string ReadFile(const std::string& path) { return testing::ReadFile(path); }

  testing::FaultEnv env_;
  std::unique_ptr<testing::ScopedDefaultEnv> scoped_env_;
  std::unique_ptr<testing::TempDir> dir_;
  std::unique_ptr<testing::ScopedRegistry> registry_;
  std::string root_, srv_, tmp_;
};

}  // namespace qrv

#endif  // QRV_TESTS_SUPPORT_INSTALLATION_FIXTURE_H_
