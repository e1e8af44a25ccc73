// Test-only: a throw-away installation in a temporary directory, with its own
// registry file (QRV_REGISTRY points at it while the fixture lives), its own
// TMPDIR and a fixed clock. Never for production code.
#ifndef QRV_PROFILE_INSTALLATION_FOR_TESTING_H_
#define QRV_PROFILE_INSTALLATION_FOR_TESTING_H_

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/datetime.h"
#include "platform/os.h"

namespace qrv {

class InstallationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = ::testing::TempDir() + "/qrvinstXXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    srv_ = root_ + "/srv";
    tmp_ = root_ + "/tmp";
    ForceDirectories(srv_);
    ForceDirectories(tmp_);
    setenv("QRV_REGISTRY", (root_ + "/registry.reg").c_str(), 1);
    setenv("TMPDIR", tmp_.c_str(), 1);
    SetClock(2024, 1, 5, 10, 30, 0);
  }
  void TearDown() override {
    SetClockForTesting(nullptr);
    unsetenv("QRV_REGISTRY");
    unsetenv("TMPDIR");
    std::filesystem::remove_all(root_);
  }

  static DateTime At(int y, int mo, int d, int h, int mi, int s) {
    DateTime day = 0;
    TryEncodeDate(y, mo, d, day);
    return day + (h * 3600 + mi * 60 + s) / 86400.0;
  }
  void SetClock(int y, int mo, int d, int h, int mi, int s) {
    DateTime t = At(y, mo, d, h, mi, s);
    SetClockForTesting([t] { return t; });
  }

  // The registry file: the installation key with the given value lines
  // (already in export syntax), plus any further text.
  void WriteRegistry(const std::string& quintor_values, const std::string& more = "") {
    WriteFile(root_ + "/registry.reg",
              "Windows Registry Editor Version 5.00\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QRV\\Quintor]\r\n" +
                  quintor_values + "\r\n" + more);
  }
  // "ServerPath" (and "ClientPath") naming the test installation.
  std::string PathValues() const {
    return "\"ServerPath\"=\"" + srv_ + "\"\r\n\"ClientPath\"=\"" + srv_ + "\"\r\n";
  }

  static void WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  std::string root_, srv_, tmp_;
};

}  // namespace qrv

#endif  // QRV_PROFILE_INSTALLATION_FOR_TESTING_H_
