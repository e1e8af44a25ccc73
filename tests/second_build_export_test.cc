// The second build of the plug-in beside the first, end to end: on one
// ledger the two differ in the opening balances only, the second takes the
// last period of the year before, and it gets its system information from the
// variable manager.
#include <gtest/gtest.h>

#include <string>

#include "tests/golden_ledger.h"
#include "tests/support/e2e_installation.h"

namespace qrv::testing {
namespace {

Variant FullYear() { return Variant::ArrayOf({Variant("\x04"), Variant("20030101"), Variant("20031231")}); }

// The run log from the line after its title (which holds the time of day).
std::string LogAfterTitle(const E2EInstallation& inst) {
  std::string log = ReadFile(inst.LogDir() + "0001A.htm");
  size_t title = log.find(Gbk("LogFile of GLEX07"));
  if (title == std::string::npos) return "";
  return log.substr(log.find("\r\n", title) + 2);
}

// The log entry of a file: "INSERT " up to its " INTO <path>" line end.
std::string LogEntry(const std::string& log, const std::string& path) {
  size_t into = log.find(" INTO " + path + "\r\n");
  if (into == std::string::npos) return "";
  size_t begin = log.rfind("INSERT ", into);
  return log.substr(begin, into - begin);
}

TEST(SecondBuildTest, DiffersFromTheFirstInTheOpeningBalancesOnly) {
  E2EInstallation inst(WithPlugin(PluginBuild::kSecond));
  inst.ExecCompany(kLedger);
  const std::string out = inst.OutputDir();
  const char* const files[] = {"MS.TXT", "KM.TXT", "YE.TXT", "PZ.TXT"};

  RunOutcome first = inst.Run(inst.ExportParams("2003", "Y", FullYear()), PluginPathOf(PluginBuild::kFirst));
  ASSERT_FALSE(first.raised) << first.error;
  ASSERT_EQ(first.commits, 1) << first.message_text;
  std::string first_files[4];
  for (int i = 0; i < 4; ++i) first_files[i] = ReadFile(out + files[i]);
  const std::string first_log = LogAfterTitle(inst);

  RunOutcome second = inst.Run(inst.ExportParams("2003", "Y", FullYear()));
  ASSERT_FALSE(second.raised) << second.error;
  EXPECT_EQ(second.message_text, first.message_text);
  EXPECT_EQ(second.result_text, first.result_text);
  for (int i : {0, 1, 3}) EXPECT_EQ(ReadFile(out + files[i]), first_files[i]) << files[i];
  EXPECT_NE(ReadFile(out + "YE.TXT"), first_files[2]);

  // The logs are the same once the balance file's entry is exchanged.
  const std::string second_log = LogAfterTitle(inst);
  const std::string first_entry = LogEntry(first_log, out + "YE.TXT");
  const std::string second_entry = LogEntry(second_log, out + "YE.TXT");
  ASSERT_FALSE(first_entry.empty());
  ASSERT_FALSE(second_entry.empty());
  EXPECT_NE(first_entry, second_entry);
  std::string exchanged = first_log;
  exchanged.replace(exchanged.find(first_entry), first_entry.size(), second_entry);
  EXPECT_EQ(exchanged, second_log);
}

TEST(SecondBuildTest, ThirteenPeriodsTakePeriod13OfTheYearBefore) {
  E2EInstallation inst(WithPlugin(PluginBuild::kSecond));
  inst.ExecCompany(kLedger);
  inst.ExecSystem("UPDATE CMSSY SET SY003='0' WHERE SY002='SYS016';");
  RunOutcome outcome = inst.Run(inst.ExportParams("2003", "N", FullYear()));
  ASSERT_FALSE(outcome.raised) << outcome.error;
  EXPECT_EQ(ReadFile(inst.OutputDir() + "YE.TXT"),
            Gbk("\"1001\"\t850\r\n\"1002\"\t0\r\n\"1002-01\"\t0\r\n\"1002-01-03\"\t0\r\n\"100301\"\t0\r\n"
                "\"2001-01\"\t900\r\n\"5001\"\t0\r\n\"500101\"\t0\r\n\"6001\"\t0\r\n\x1a\r\n"));
}

// The year before cannot be named for a year that is not a number: the
// balance writer fails, and with it the export, as any writer failure does.
TEST(SecondBuildTest, YearThatIsNotANumberFailsTheBalanceWriter) {
  E2EInstallation inst(WithPlugin(PluginBuild::kSecond));
  inst.ExecCompany(kLedger);
  RunOutcome outcome = inst.Run(inst.ExportParams("2003A", "Y", FullYear()));
  ASSERT_FALSE(outcome.raised) << outcome.error;
  EXPECT_EQ(outcome.message_text, "存档失败!; Commits: 0 Records, RollBacks: 0 Records; ");
  const std::string out = inst.OutputDir();
  // Nothing of the failed run is put in place.
  EXPECT_FALSE(Exists(out + "MS.TXT"));
  EXPECT_FALSE(Exists(out + "KM.TXT"));
  EXPECT_FALSE(Exists(out + "YE.TXT"));
  EXPECT_FALSE(Exists(out + "PZ.TXT"));
  EXPECT_NE(ReadFile(inst.LogDir() + "0001A.htm").find("Save TXT File Error !"), std::string::npos);
}

// The second build asks the variable manager for the system information;
// without it registered the run stops at the parameter gate with its message.
// The first build does not need it.
TEST(SecondBuildTest, VariableManagerThatCannotStartStopsTheRun) {
  E2EInstallation inst(WithPlugin(PluginBuild::kSecond));
  inst.ExecCompany(kLedger);
  const std::string registry_file = inst.Root() + "/registry.reg";
  std::string registry = ReadFile(registry_file);
  const size_t block = registry.find("[HKEY_CLASSES_ROOT\\VarKeepS.Class1\\InprocServer32]");
  ASSERT_NE(block, std::string::npos);
  registry.erase(block, registry.find("\r\n\r\n", block) + 4 - block);
  FILE* f = std::fopen(registry_file.c_str(), "wb");
  std::fwrite(registry.data(), 1, registry.size(), f);
  std::fclose(f);

  RunOutcome second = inst.Run(inst.ExportParams("2003", "Y", FullYear()));
  ASSERT_FALSE(second.raised) << second.error;
  EXPECT_EQ(second.message_text,
            "无法启动后端变量管理员(FirmKeepS); Commits: 0 Records, RollBacks: 0 Records; ");
  EXPECT_FALSE(Exists(inst.OutputDir() + "MS.TXT"));

  RunOutcome first = inst.Run(inst.ExportParams("2003", "Y", FullYear()), PluginPathOf(PluginBuild::kFirst));
  ASSERT_FALSE(first.raised) << first.error;
  EXPECT_EQ(first.message_text, "Commits: 1 Records, RollBacks: 0 Records; ");
}

// The host runs the second build as it runs the first.
TEST(SecondBuildTest, HostRunsTheSecondBuild) {
  E2EInstallation inst(WithPlugin(PluginBuild::kSecond));
  inst.ExecCompany(kLedger);
  std::string out;
  const std::string entry =
      "[\"0001\", \"C1\", \"ADMIN\", [\"\", \"MS.TXT\", \"ORG-1\", \"V1\", \"KM.TXT\", \"YE.TXT\", \"2003\", "
      "\"PZ.TXT\", [\"\\u0004\", \"20030101\", \"20031231\"], \"N\", \"\"], \"DEMO01\", \"A\"]";
  EXPECT_EQ(inst.RunHost(entry, &out), 0) << out;
  EXPECT_NE(ReadFile(inst.OutputDir() + "YE.TXT").find(Gbk("\"1001\"\t800\r\n")), std::string::npos);
}

}  // namespace
}  // namespace qrv::testing
