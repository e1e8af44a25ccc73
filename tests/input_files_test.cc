// What the host is given to read, as a careless administrator or an attacker
// gives it: a FIFO or a device where a file belongs, a profile that is not
// there, texts holding NUL or characters that disguise a name, a password
// without end, a profile that others can read. Every case ends at once with
// a message that names the file or the element and shows the whole value.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/os.h"
#include "tests/golden_ledger.h"
#include "tests/support/e2e_installation.h"

namespace qrv::testing {
namespace {

namespace fs = std::filesystem;

// The host with a generous time limit: a host that waits forever on what it
// reads ends with timeout's status 124 instead of holding the test.
std::string TimedHost() { return "timeout 60 '" + HostBinary() + "'"; }

// Replaces every "{R}" by root.
std::string WithRoot(std::string text, const std::string& root) {
  for (size_t at; (at = text.find("{R}")) != std::string::npos;) text.replace(at, 3, root);
  return text;
}

// Replaces the first `from` in the installation's registry file by `to`.
void EditRegistry(const E2EInstallation& inst, const std::string& from, const std::string& to) {
  const std::string registry = inst.Root() + "/registry.reg";
  std::string text = ReadFile(registry);
  text.replace(text.find(from), from.size(), to);
  WriteFile(registry, text);
}

// The export's queue entry with the queue id, user and voucher file given as
// JSON string contents.
std::string Entry(const std::string& queue, const std::string& user, const std::string& voucher_file) {
  return "[\"" + queue + "\", \"C1\", \"" + user +
         "\",\n [\"\", \"MS.TXT\", \"ORG-1\", \"V1\", \"KM.TXT\", " + "\"YE.TXT\", \"2003\", \"" +
         voucher_file + "\", {\"empty\": true}, \"Y\", \"\"],\n \"DEMO01\", \"A\"]\n";
}
const std::string kGoodEntry = Entry("0001", "ADMIN", "PZ.TXT");

struct RunCase {
  const char* what;
  // Prepares the installation; returns environment assignments for the host.
  std::function<std::string(E2EInstallation&)> setup;
  std::string entry;
  int exit_status;
  std::vector<std::string> in_output;  // "{R}" is the installation's root
  bool runs = true;                    // false: the entry is refused before any run
  std::string db_code_page = "936";
};

TEST(InputFilesTest, EachInputThatCannotBeReadOrDisguisesATextIsNamed) {
  const std::string profile = "/srv/QuintorS.ini";
  const RunCase cases[] = {
      // What is no regular file is refused at once, named.
      {"QRV_REGISTRY names a FIFO",
       [](E2EInstallation& inst) {
         mkfifo((inst.Root() + "/fifo.reg").c_str(), 0600);
         return "QRV_REGISTRY=" + inst.Root() + "/fifo.reg";
       },
       kGoodEntry,
       1,
       {"the registry file {R}/fifo.reg (QRV_REGISTRY) cannot be read: it is not a regular file (a FIFO)"}},
      {"QRV_REGISTRY names a device",
       [](E2EInstallation&) { return std::string("QRV_REGISTRY=/dev/zero"); },
       kGoodEntry,
       1,
       {"the registry file /dev/zero (QRV_REGISTRY) cannot be read: it is not a regular file (a character "
        "device)"}},
      {"the server profile is a FIFO",
       [&](E2EInstallation& inst) {
         fs::remove(inst.Root() + profile);
         mkfifo((inst.Root() + profile).c_str(), 0600);
         return std::string();
       },
       kGoodEntry,
       1,
       {"the server profile {R}/srv/QuintorS.ini cannot be read: it is not a regular file (a FIFO)"}},
      // A missing profile names the path looked at and where it came from,
      // not only the default alias its absence left.
      {"no server profile",
       [&](E2EInstallation& inst) {
         fs::remove(inst.Root() + profile);
         return std::string();
       },
       kGoodEntry,
       1,
       {"the server profile {R}/srv/QuintorS.ini cannot be read: No such file or directory (ServerPath "
        "{R}/srv/ "
        "of HKEY_LOCAL_MACHINE\\Software\\QRV\\Quintor in the registry file {R}/registry.reg); with the "
        "profile's defaults the alias 'Rovura' was tried: alias not found"}},
      {"no per-user profile, no shared one",
       [&](E2EInstallation& inst) {
         fs::remove(inst.Root() + profile);
         EditRegistry(inst, "\"ProfileType\"=\"0\"", "\"ProfileType\"=\"1\"");
         return std::string();
       },
       kGoodEntry,
       1,
       {"the server profile {R}/srv/QuintorS.ini (the login user's {R}/srv/Profile/" +
        LoginUserName().substr(0, 31) + "/QuintorS.ini is not there either) cannot be read: No such file"}},
      {"a ServerPath that points nowhere",
       [](E2EInstallation& inst) {
         EditRegistry(inst, "/srv\"", "/nowhere\"");
         return std::string();
       },
       kGoodEntry,
       1,
       {"the server profile {R}/nowhere/QuintorS.ini cannot be read: No such file or directory (ServerPath "
        "{R}/nowhere/ of HKEY_LOCAL_MACHINE\\Software\\QRV\\Quintor in the registry file {R}/registry.reg)"}},
      // A NUL in a text of the entry is refused, naming the element and
      // showing the whole text.
      {"a NUL in the user identifier",
       nullptr,
       Entry("0001", "ADMIN\\u0000X", "PZ.TXT"),
       2,
       {"Element [2] (user) holds a NUL character at byte 6: \"ADMIN\\0X\""},
       false},
      {"a NUL in the queue id",
       nullptr,
       Entry("00\\u00001", "ADMIN", "PZ.TXT"),
       2,
       {"Element [0] (queue id) holds a NUL character at byte 3: \"00\\01\""},
       false},
      {"a NUL in a file name of the job's array",
       nullptr,
       Entry("0001", "ADMIN", "PZ\\u0000.TXT"),
       2,
       {"Element [3][7] (in the job's array) holds a NUL character at byte 3: \"PZ\\0.TXT\""},
       false},
      // A user identifier that would display as another is refused by the
      // run's parameter check: nothing is written.
      {"a bidirectional control in the user identifier",
       nullptr,
       Entry("0001", "\\u202eNIMDA", "PZ.TXT"),
       3,
       {"The user identifier \"\\u202ENIMDA\" holds U+202E, a character that does not show as itself"}},
      {"a line break in the user identifier",
       nullptr,
       Entry("0001", "ADMIN\\r\\n", "PZ.TXT"),
       3,
       {"The user identifier \"ADMIN\\r\\n\" holds U+000D, a character that does not show as itself"}},
      // A profile value holding a NUL is shown whole.
      {"a NUL in the profile's data code page",
       nullptr,
       kGoodEntry,
       3,
       {"Code page 9\\0 50 is not supported"},
       true,
       std::string("9\0 50", 5)},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.what);
    E2EOptions options;
    options.db_code_page = c.db_code_page;
    E2EInstallation inst(options);
    inst.ExecCompany(kMinimalLedger);
    const std::string env = c.setup ? c.setup(inst) : std::string();
    WriteFile(inst.Root() + "/entry.json", c.entry);
    std::string out;
    const int status = RunCommand("env " + env + " " + TimedHost() + " run '" + inst.Root() +
                                      "/entry.json' --plugin '" + inst.Options().plugin + "' 2>&1",
                                  &out);
    EXPECT_EQ(status, c.exit_status) << out;
    for (const std::string& text : c.in_output) {
      const std::string wanted = WithRoot(text, inst.Root());
      EXPECT_NE(out.find(wanted), std::string::npos) << wanted << "\n" << out;
    }
    // A message shows a text's characters escaped, never raw.
    EXPECT_EQ(out.find('\0'), std::string::npos) << out;
    EXPECT_EQ(out.find("\u202e"), std::string::npos) << out;
    if (!c.runs) {
      EXPECT_EQ(out.find("Result:"), std::string::npos) << out;
      EXPECT_FALSE(Exists(inst.LogDir()));
    }
    // No output directory but the good user's.
    if (Exists(inst.ServerPath() + "S_DATA")) {
      for (const auto& dir : fs::directory_iterator(inst.ServerPath() + "S_DATA")) {
        EXPECT_EQ(dir.path().filename(), "ADMIN");
      }
    }
  }
}

// A password is one line of text of a sane length: what is longer, holds a
// NUL or is not UTF-8 ends at once with a message, nothing printed.
TEST(InputFilesTest, ScrambleReadsABoundedLineOfText) {
  TempDir temp("scramble");
  const std::string stdout_file = temp.File("stdout");
  struct Case {
    const char* what;
    std::string command;  // {HOST} is the timed host's scramble
    int exit_status;
    std::string error;    // the whole standard error; empty: none
    std::string printed;  // the whole standard output ("*" + n: n hexadecimal digits and a line end)
  } cases[] = {
      {"a password", "printf 'abc\\n' | {HOST}", 0, "", "B0986C\n"},
      {"a password with CR LF", "printf 'abc\\r\\n' | {HOST}", 0, "", "B0986C\n"},
      {"a UTF-8 password", "printf 'p\\303\\244\\n' | {HOST}", 0, "", "*6"},
      {"the longest password", "head -c 1024 /dev/zero | tr '\\0' a | {HOST}", 0, "", "*2048"},
      {"one byte too long", "head -c 1025 /dev/zero | tr '\\0' a | {HOST}", 2,
       "qrvbatch: the password is longer than 1024 bytes\n", ""},
      {"100 MB", "head -c 100000000 /dev/zero | tr '\\0' a | {HOST}", 2,
       "qrvbatch: the password is longer than 1024 bytes\n", ""},
      {"/dev/zero", "{HOST} < /dev/zero", 2,
       "qrvbatch: the password holds a NUL byte (byte 1); a password is text\n", ""},
      {"a NUL inside", "printf 'ab\\000c\\n' | {HOST}", 2,
       "qrvbatch: the password holds a NUL byte (byte 3); a password is text\n", ""},
      {"not UTF-8", "printf 'ab\\377c\\n' | {HOST}", 2,
       "qrvbatch: the password is not UTF-8 text (byte 3 is 0xFF)\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string command = c.command;
    command.replace(command.find("{HOST}"), 6, TimedHost() + " scramble 2>&1 >'" + stdout_file + "'");
    std::string error;
    EXPECT_EQ(RunCommand(command, &error), c.exit_status) << error;
    EXPECT_EQ(error, c.error);
    const std::string printed = ReadFile(stdout_file);
    if (!c.printed.empty() && c.printed[0] == '*') {
      const size_t digits = std::stoul(c.printed.substr(1));
      EXPECT_EQ(printed.size(), digits + 1);
      EXPECT_EQ(printed.find_first_not_of("0123456789ABCDEF"), digits);
    } else {
      EXPECT_EQ(printed, c.printed);
    }
  }
  std::string help;
  RunHostCommand("--help", &help);
  EXPECT_NE(help.find("at most 1024 bytes"), std::string::npos) << help;
}

// The profile holds the database password in a reversible form: the demo
// writes it for its owner only, and a run warns, without failing, about one
// that others can read.
TEST(InputFilesTest, ProfileReadableByOthersIsWarnedAbout) {
  TempDir temp("demo");
  std::string out;
  ASSERT_EQ(RunHostCommand("demo '" + temp.File("d") + "' --setup-only", &out), 0) << out;
  EXPECT_EQ(fs::status(temp.File("d/server/QuintorS.ini")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);

  const struct {
    unsigned mode;
    std::string readers;  // empty: no warning
  } cases[] = {{0644, "every user (mode 0644)"}, {0640, "the members of its group (mode 0640)"}, {0600, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    E2EInstallation inst;
    inst.ExecCompany(kMinimalLedger);
    const std::string profile = inst.ServerPath() + "QuintorS.ini";
    ASSERT_EQ(chmod(profile.c_str(), c.mode), 0);
    EXPECT_EQ(inst.RunHost(kGoodEntry, &out), 0) << out;
    std::string alert_log;
    if (Exists(inst.ServerPath() + "Log")) {
      for (const auto& file : fs::directory_iterator(inst.ServerPath() + "Log"))
        alert_log += ReadFile(file.path());
    }
    if (c.readers.empty()) {
      EXPECT_EQ(out.find("Warning"), std::string::npos) << out;
      EXPECT_EQ(alert_log.find("Warning"), std::string::npos) << alert_log;
    } else {
      const std::string warning = "Warning: the server profile " + profile +
                                  " holds a database password and can be read by " + c.readers +
                                  "; make it readable by its owner only: chmod 600 " + profile;
      EXPECT_NE(out.find(warning + "\n"), std::string::npos) << out;
      EXPECT_NE(alert_log.find("] " + warning + "\r\n"), std::string::npos) << alert_log;
    }
  }
}

}  // namespace
}  // namespace qrv::testing
