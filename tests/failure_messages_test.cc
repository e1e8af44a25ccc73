// What an administrator sees when a run fails: every failure names its cause
// (the file, the variable, the code page, the system's error, the element
// count, the database kind) on the host's output or in the run log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/golden_ledger.h"
#include "tests/support/e2e_installation.h"

namespace qrv::testing {
namespace {

// The six elements are queue id, company, user, job array, database name and log suffix. The id
// 0001 and suffix A give the log name 0001A.htm. Element 4 of the job array is the account file
// name.
const char kGoodEntry[] =
    "[\"0001\", \"C1\", \"ADMIN\",\n"
    " [\"\", \"MS.TXT\", \"ORG-1\", \"V1\", \"KM.TXT\", \"YE.TXT\", \"2003\", \"PZ.TXT\", {\"empty\": true}, "
    "\"Y\", \"\"],\n"
    " \"DEMO01\", \"A\"]\n";

// Replaces the first `from` in a file of the installation by `to`.
void Edit(const std::string& path, const std::string& from, const std::string& to) {
  // Rewrites the whole file in binary after replacing only the first match. A failed ASSERT
  // returns early and leaves the file unchanged.
  std::string text = ReadFile(path);
  size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from << " not in " << path;
  text.replace(at, from.size(), to);
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

// One failure scenario: an optional setup that breaks the installation, the queue entry to run,
// the expected exit status of the host, and the texts that must appear.
struct Case {
  const char* what;
  std::function<void(E2EInstallation&)> setup;
  std::string entry;
  // The statuses used in the table are 1 for the registry and connection cases, 2 for a malformed
  // queue entry and 3 for a file that cannot be written.
  int exit_status;
  // Texts that must appear, {N} replaced by the installation's root.
  std::vector<std::string> in_output;
  std::vector<std::string> in_log;  // GBK-decoded run log; empty: not checked
  // The data code page given to E2EOptions. The one case with "1252" makes the run log unwritable.
  std::string db_code_page = "936";
};

std::string WithRoot(std::string text, const std::string& root) {
  // Replaces every "{R}", three characters each time, and searches from the start again after each
  // replacement.
  for (size_t at; (at = text.find("{R}")) != std::string::npos;) text.replace(at, 3, root);
  return text;
}

TEST(FailureMessagesTest, EachFailureNamesItsCause) {
  const Case cases[] = {
      {"QRV_REGISTRY names a missing file",
       [](E2EInstallation& inst) { setenv("QRV_REGISTRY", (inst.Root() + "/nowhere.reg").c_str(), 1); },
       kGoodEntry,
       1,
       {"not connected", "{R}/nowhere.reg", "QRV_REGISTRY", "No such file or directory"},
       {}},
      {"the alias's PATH names a missing system database",
       [](E2EInstallation& inst) {
         // Points the alias at a system database file that does not exist.
         Edit(inst.Root() + "/registry.reg", "/srv/data/system.db", "/srv/data/gone.db");
       },
       kGoodEntry,
       1,
       {"Alias 'QRVTEST': not connected (prepare): database file '{R}/srv/data/gone.db' does not exist"},
       {}},
      {"the alias's DRIVER is unknown",
       [](E2EInstallation& inst) {
         // Swaps in a driver name that the host does not know.
         Edit(inst.Root() + "/registry.reg", "\"DRIVER\"=\"SQLITE\"", "\"DRIVER\"=\"FOO\"");
       },
       kGoodEntry,
       1,
       {"not connected (prepare): unknown DRIVER 'FOO' (SQLITE, ODBC or POSTGRESQL)"},
       {}},
      {"a kind that does not fit the alias's driver",
       [](E2EInstallation& inst) {
         // Gives a database kind that does not match the alias's SQLITE driver.
         Edit(inst.Root() + "/srv/QuintorS.ini", "MainDBType=SQLITE", "MainDBType=SQLITEX");
       },
       kGoodEntry,
       1,
       {"the database kind MainDBType=SQLITEX of {R}/srv/QuintorS.ini does not fit the alias's driver "
        "SQLITE; "
        "set MainDBType=SQLITE"},
       {}},
      {"a data code page the system cannot write",
       nullptr,
       kGoodEntry,
       3,
       {"the run log {R}/srv/BatchLog/0001A.htm cannot be written: Code page 1252 is not supported",
        "Write To LogFile Error!!"},
       {},
       "1252"},
      {"a directory where a data file goes",
       [](E2EInstallation& inst) { std::filesystem::create_directories(inst.OutputDir() + "KM.TXT"); },
       kGoodEntry,
       3,
       {"存档失败!"},
       {"Cannot replace file {R}/srv/S_DATA/ADMIN/KM.TXT: Is a directory\r\nSave TXT File Error !\r\n"}},
      {"a queue entry of three elements",
       nullptr,
       "[\"0001\", \"C1\", \"ADMIN\"]",
       2,
       {"the queue entry has 3 elements; it needs 6: queue id, company, user, the job's array, database "
        "name, "
        "log-file suffix"},
       {}},
      {"a job's array that is no array",
       nullptr,
       "[\"0001\", \"C1\", \"ADMIN\", \"MS.TXT\", \"DEMO01\", \"A\"]",
       2,
       {"element 3 of the queue entry (the job's array) holds a String, not an array"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    E2EOptions options;
    options.db_code_page = c.db_code_page;
    // Each case gets its own installation and root, loaded with kMinimalLedger.
    E2EInstallation inst(options);
    inst.ExecCompany(kMinimalLedger);
    if (c.setup) c.setup(inst);
    std::string out;
    // RunHost returns the exit status of the host and fills out with what the host printed.
    EXPECT_EQ(inst.RunHost(c.entry, &out), c.exit_status) << out;
    for (const std::string& text : c.in_output) {
      EXPECT_NE(out.find(WithRoot(text, inst.Root())), std::string::npos)
          << WithRoot(text, inst.Root()) << "\n"
          << out;
    }
    if (!c.in_log.empty()) {
      const std::string log = ReadFile(inst.LogDir() + "0001A.htm");
      for (const std::string& text : c.in_log) {
        // The expected text goes through Gbk before the search, because the log is compared as its
        // file bytes, while the output is searched as it is.
        EXPECT_NE(log.find(Gbk(WithRoot(text, inst.Root()))), std::string::npos)
            << WithRoot(text, inst.Root());
      }
    }
  }
}

}  // namespace
}  // namespace qrv::testing
