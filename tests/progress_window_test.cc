// The progress window through the real host and plug-ins: `qrvbatch run
// --window` loads the UI library (and with it Qt) only when a window is
// wanted and a display is there; without a display, or with one that does
// not answer, it says so once and shows the progress line. The window also
// runs on a real X server (Xvfb). The dynamic loader's own record of the files it loads
// (LD_DEBUG=files) tells which libraries a run used.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/golden_ledger.h"
#include "tests/support/e2e_installation.h"
#include "tests/support/xvfb_server.h"

namespace qrv::testing {
namespace {

const char kEntry[] =
    "[\"0001\", \"C1\", \"ADMIN\", [\"\", \"MS.TXT\", \"ORG-1\", \"V1\", \"KM.TXT\", \"YE.TXT\", \"2003\", "
    "\"PZ.TXT\", [\"\\u0004\", \"20030101\", \"20031231\"], \"N\", \"\"], \"DEMO01\", \"A\"]";

// Sets or clears the display variables for the child processes of one test.
class DisplayEnvironment {
 public:
  explicit DisplayEnvironment(const char* qpa_platform) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QRV_PROGRESS"}) unsetenv(name);
    if (qpa_platform != nullptr) setenv("QT_QPA_PLATFORM", qpa_platform, 1);
  }
  ~DisplayEnvironment() { unsetenv("QT_QPA_PLATFORM"); }
};

// Under the leak checker, fontconfig's process-long caches are no leak.
std::string LsanOptions() {
  const char* source = std::getenv("QRV_SOURCE_DIR");
  return source != nullptr ? std::string(" LSAN_OPTIONS=suppressions=") + source + "/codepage/ui/lsan.supp"
                           : "";
}

// In the sanitizer build, LeakSanitizer's tracer crashes (signal 11 in the
// tracer) when it stops the threads of the host after Qt's X11 platform ran
// in it, and fails the run: a fault of the tool, not of the run. On the real X server only, leaks are
// therefore not checked (AddressSanitizer still checks every access); the offscreen window runs check them.
std::string NoLeakCheckOnX11() { return " LSAN_OPTIONS=detect_leaks=0"; }

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class ProgressWindowTest : public ::testing::TestWithParam<PluginBuild> {
 protected:
  ProgressWindowTest() : inst_(WithPlugin(GetParam())) { inst_.ExecCompany(kLedger); }
  E2EInstallation inst_;
};

INSTANTIATE_TEST_SUITE_P(Builds, ProgressWindowTest,
                         ::testing::Values(PluginBuild::kFirst, PluginBuild::kSecond),
                         [](const auto& info) { return PluginBuildName(info.param); });

TEST_P(ProgressWindowTest, WithoutADisplayTheWindowFallsBackToTheLine) {
  DisplayEnvironment env(nullptr);
  std::string out;
  EXPECT_EQ(inst_.RunHost(kEntry, &out, "--window"), 0) << out;
  EXPECT_EQ(Count(out, "No display"), 1u) << out;
  EXPECT_NE(out.find("Commits: 1 Records"), std::string::npos) << out;

  // Nothing of the UI library or Qt is loaded, with or without --window.
  for (const char* args : {"--window", ""}) {
    std::string loaded;
    EXPECT_EQ(inst_.RunHost(kEntry, &loaded, args, "LD_DEBUG=files"), 0);
    EXPECT_NE(loaded.find("GLEX07S.so"), std::string::npos) << loaded.substr(0, 2000);
    EXPECT_EQ(loaded.find("libqrvui"), std::string::npos) << args;
    EXPECT_EQ(loaded.find("libQt6"), std::string::npos) << args;
  }
}

TEST_P(ProgressWindowTest, OffscreenWindowIsMadeThroughTheUILibrary) {
  DisplayEnvironment env("offscreen");
  std::string loaded;
  const int status = inst_.RunHost(kEntry, &loaded, "--window", "LD_DEBUG=files" + LsanOptions());
  EXPECT_EQ(status, 0) << loaded.substr(loaded.size() > 3000 ? loaded.size() - 3000 : 0);
  EXPECT_NE(loaded.find("libqrvui.so"), std::string::npos);
  EXPECT_NE(loaded.find("libQt6Widgets"), std::string::npos);
  EXPECT_EQ(loaded.find("No display"), std::string::npos);
  EXPECT_EQ(loaded.find("No progress window"), std::string::npos);
  EXPECT_NE(loaded.find("Commits: 1 Records"), std::string::npos);
}

// A TCP socket on 127.0.0.1 at the port of display N (6000 + N) that takes
// connections and never answers them: an X server that has stopped.
class SilentDisplay {
 public:
  SilentDisplay() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    for (int number = 200; fd_ >= 0 && number < 400; ++number) {
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(static_cast<uint16_t>(6000 + number));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd_, 8) == 0) {
        display_ = "127.0.0.1:" + std::to_string(number);
        return;
      }
    }
  }
  ~SilentDisplay() {
    if (fd_ >= 0) close(fd_);
  }
  const std::string& Display() const { return display_; }

 private:
  int fd_ = -1;
  std::string display_;
};

// A display that does not answer costs the window, not the run: no server at
// its number, or one that takes the connection and never answers it. The
// note names the display and why, the progress is shown as a line, exit 0.
TEST_P(ProgressWindowTest, DisplayThatDoesNotAnswerFallsBackToTheLine) {
  DisplayEnvironment env(nullptr);
  SilentDisplay silent;
  ASSERT_FALSE(silent.Display().empty());
  struct Case {
    std::string display;
    const char* why;
  };
  for (const Case& c :
       {Case{DisplayWithoutServer(), "cannot be reached"}, Case{silent.Display(), "does not answer"}}) {
    SCOPED_TRACE(c.display);
    std::string out;
    EXPECT_EQ(inst_.RunHost(kEntry, &out, "--window", "DISPLAY=" + c.display), 0) << out;
    EXPECT_EQ(Count(out, "No progress window"), 1u) << out;
    EXPECT_NE(out.find("the X display " + c.display + " " + c.why), std::string::npos) << out;
    EXPECT_NE(out.find("Commits: 1 Records"), std::string::npos) << out;
  }
}

// On Qt's real X11 platform, on an X server of the test's own: the window is
// made through the X11 platform plug-in, with no note, and the run ends well.
TEST_P(ProgressWindowTest, WindowOnARealXServer) {
  if (!XvfbServer::Installed()) {
    GTEST_SKIP()
        << "Xvfb is not installed (apt-get install xvfb xauth): the window is not run on a real X server";
  }
  XvfbServer x;
  x.Start();
  DisplayEnvironment env(nullptr);
  std::string loaded;
  const int status =
      inst_.RunHost(kEntry, &loaded, "--window", x.Environment() + " LD_DEBUG=files" + NoLeakCheckOnX11());
  EXPECT_EQ(status, 0) << loaded.substr(loaded.size() > 3000 ? loaded.size() - 3000 : 0);
  EXPECT_NE(loaded.find("libqxcb.so"), std::string::npos);
  EXPECT_EQ(loaded.find("No progress window"), std::string::npos);
  EXPECT_NE(loaded.find("Commits: 1 Records"), std::string::npos);
}

// A window whose texts cannot be converted (screen texts in Big5, and the
// first build's language library broken or the second build's language
// objects missing) costs the window, not the run: the first build's window cannot be
// made, the second build's cannot start; either way the note gives the
// reason, the progress is shown as a line, and the export ends well.
TEST_P(ProgressWindowTest, WindowWhoseTextsCannotBeConvertedFallsBackToTheLine) {
  namespace fs = std::filesystem;
  // The plug-in and the UI library in a directory of their own, beside a
  // language library that cannot be loaded.
  const std::string alone = inst_.Root() + "/alone";
  fs::create_directories(alone);
  fs::copy_file(PluginPathOf(GetParam()), alone + "/GLEX07S.so");
  for (const std::string lib : {"libqrvui.so", "libPicStore.so", "libqrvenv.so"})
    fs::copy_file(BuildFile("lib/" + lib), alone + "/" + lib);
  WriteFile(alone + "/Verezevuzi.so", "not a library");
  // Big5 screens for both profiles; no language object registered.
  std::string registry = ReadFile(inst_.Root() + "/registry.reg");
  for (const std::string id : {"LingoS.Class1", "LingoC.Class1"}) {
    const size_t block = registry.find("[HKEY_CLASSES_ROOT\\" + id + "\\InprocServer32]");
    ASSERT_NE(block, std::string::npos) << id;
    registry.erase(block, registry.find("\r\n\r\n", block) + 4 - block);
  }
  const std::string key = "[HKEY_LOCAL_MACHINE\\Software\\QRV\\Quintor]\r\n";
  registry.insert(registry.find(key) + key.size(), "\"ClientPath\"=\"" + inst_.ServerPath() + "\"\r\n");
  WriteFile(inst_.Root() + "/registry.reg", registry);
  std::string server_profile = ReadFile(inst_.ServerPath() + "QuintorS.ini");
  server_profile.replace(server_profile.find("UICodePage=936"), 14, "UICodePage=950");
  WriteFile(inst_.ServerPath() + "QuintorS.ini", server_profile);
  WriteFile(inst_.ServerPath() + "QuintorC.ini", "[CodePage]\r\nUICodePage=950\r\n");

  DisplayEnvironment env("offscreen");
  const std::string entry = inst_.Root() + "/entry.json";
  WriteFile(entry, kEntry);
  std::string out;
  EXPECT_EQ(RunHostCommand("run '" + entry + "' --plugin '" + alone + "/GLEX07S.so' --window", &out,
                           "QT_QPA_PLATFORM=offscreen" + LsanOptions()),
            0)
      << out;
  EXPECT_EQ(Count(out, "No progress window"), 1u) << out;
  EXPECT_NE(
      out.find(GetParam() == PluginBuild::kFirst ? "Load Library Verezevuzi.so Error!" : "LingoS.Class1"),
      std::string::npos)
      << out;
  EXPECT_NE(out.find("Commits: 1 Records"), std::string::npos) << out;
}

// QRV_PROGRESS=none shows the progress nowhere; the run is the same.
TEST_P(ProgressWindowTest, ProgressCanBeSwitchedOff) {
  DisplayEnvironment env(nullptr);
  setenv("QRV_PROGRESS", "none", 1);
  std::string out;
  const int status = inst_.RunHost(kEntry, &out);
  unsetenv("QRV_PROGRESS");
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out.find("No display"), std::string::npos) << out;
}

}  // namespace
}  // namespace qrv::testing
