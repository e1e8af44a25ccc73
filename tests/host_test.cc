// The host binary: its exit status and what it prints for a good export, a
// run that commits nothing, a job that raises, a malformed queue entry and a
// plug-in that cannot be loaded.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "host/entry_file.h"
#include "tests/golden_ledger.h"
#include "tests/support/e2e_installation.h"

namespace qrv::testing {
namespace {

// The queue entry of an export, with the first element and the element
// count adjustable.
std::string Entry(const std::string& queue = "0001", bool six = true) {
  std::string entry = "[\"" + queue +
                      "\", \"C1\", \"ADMIN\",\n"
                      " [\"\", \"MS.TXT\", \"ORG-1\", \"V1\", \"KM.TXT\", \"YE.TXT\", \"2003\", \"PZ.TXT\",\n"
                      "  {\"empty\": true}, \"Y\", \"\"],\n"
                      " \"DEMO01\"";
  if (six) entry += ", \"A\"";
  return entry + "]\n";
}

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override { inst_.ExecCompany(kMinimalLedger); }

  // Runs the host with arguments; returns the exit status, output in *out.
  int Host(const std::string& args, std::string* out) const { return RunHostCommand(args, out); }
  bool NothingRan() const { return !Exists(inst_.LogDir()) && !Exists(inst_.OutputDir()); }
  E2EInstallation inst_;
};

TEST_F(HostTest, GoodExportExitsZero) {
  std::string out;
  EXPECT_EQ(inst_.RunHost(Entry(), &out), 0) << out;
  EXPECT_NE(out.find("Result:  E;-1; \nMessage: Commits: 1 Records, RollBacks: 0 Records; \n"),
            std::string::npos)
      << out;
  EXPECT_TRUE(Exists(inst_.OutputDir() + "KM.TXT"));
  EXPECT_TRUE(Exists(inst_.LogDir() + "0001A.htm"));
}

TEST_F(HostTest, LogWriteErrorDoesNotHideTheCommit) {
  std::filesystem::create_directories(inst_.LogDir() + "0001A.htm");  // a directory in the log's place
  std::string out;
  EXPECT_EQ(inst_.RunHost(Entry(), &out), 0) << out;
  EXPECT_NE(out.find("Message: Commits: 1 Records, RollBacks: 0 Records; Write To LogFile Error!!; \n"),
            std::string::npos)
      << out;
}

TEST_F(HostTest, NothingCommittedExitsThree) {
  // A writer that fails: a directory stands where the account file goes.
  std::filesystem::create_directories(inst_.OutputDir() + "KM.TXT");
  std::string out;
  EXPECT_EQ(inst_.RunHost(Entry(), &out), 3) << out;
  EXPECT_NE(out.find("Message: 存档失败!; Commits: 0 Records, RollBacks: 0 Records; \n"), std::string::npos)
      << out;

  // The parameter check refusing an empty queue identifier.
  EXPECT_EQ(inst_.RunHost(Entry(""), &out), 3) << out;
  EXPECT_NE(out.find("Message: No QueueID !!; Commits: 0 Records, RollBacks: 0 Records; \n"),
            std::string::npos)
      << out;
}

TEST_F(HostTest, RaisingJobExitsOne) {
  std::string out;
  // No registry file: the session cannot connect, and the first statement raises.
  setenv("QRV_REGISTRY", (inst_.Root() + "/nowhere.reg").c_str(), 1);
  EXPECT_EQ(inst_.RunHost(Entry(), &out), 1) << out;
  EXPECT_NE(out.find("qrvbatch: the job raised: "), std::string::npos) << out;
  EXPECT_NE(out.find("Result:  \nMessage: \n"), std::string::npos) << out;
  EXPECT_FALSE(Exists(inst_.LogDir() + "0001A.htm"));
}

TEST_F(HostTest, MalformedEntryExitsTwoAndRunsNothing) {
  std::string out;
  EXPECT_EQ(inst_.RunHost("[\"0001\", \"C1\",\n  oops]\n", &out), 2) << out;
  EXPECT_NE(out.find("line 2, column 3"), std::string::npos) << out;
  EXPECT_EQ(out.find("Result:"), std::string::npos) << out;
  EXPECT_TRUE(NothingRan());
  // Well-formed JSON of the wrong shape: five elements.
  EXPECT_EQ(inst_.RunHost(Entry("0001", false), &out), 2) << out;
  EXPECT_NE(out.find("the queue entry has 5 elements; it needs 6"), std::string::npos) << out;
  EXPECT_EQ(out.find("Result:"), std::string::npos) << out;
  EXPECT_TRUE(NothingRan());
}

TEST_F(HostTest, EntryFilesThatCannotBeAnEntryAreRefused) {
  const std::string root = inst_.Root();
  const std::string deep = root + "/deep.json";
  const std::string fifo = root + "/fifo.json";
  const std::string huge = root + "/huge.json";
  {
    std::FILE* f = std::fopen(deep.c_str(), "wb");
    for (int i = 0; i < 50000; ++i) std::fputc('[', f);
    std::fclose(f);
  }
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  {
    // Sparse: the size is what is checked, nothing is read.
    std::FILE* f = std::fopen(huge.c_str(), "wb");
    std::fclose(f);
    ASSERT_EQ(truncate(huge.c_str(), (64L << 20) + 1), 0);
  }
  struct Case {
    std::string path;
    const char* message;
  } cases[] = {
      {deep, "is nested deeper than 8 arrays"}, {root, "is not a regular file"},
      {"/dev/zero", "is not a regular file"},   {fifo, "is not a regular file"},
      {huge, "is larger than 64 MiB"},          {root + "/missing.json", "Cannot read the queue entry"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(Host("run '" + c.path + "'", &out), 2) << c.path << ": " << out;
    EXPECT_NE(out.find(c.path), std::string::npos) << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_EQ(out.find("Result:"), std::string::npos) << out;
  }
  EXPECT_TRUE(NothingRan());
}

TEST_F(HostTest, YearGivenAsANumberIsBoundAsText) {
  std::string entry = Entry();
  entry.replace(entry.find("\"2003\""), 6, "2003.0");
  std::string out;
  EXPECT_EQ(inst_.RunHost(entry, &out), 0) << out;
  const std::string balances = ReadFile(inst_.OutputDir() + "YE.TXT");
  EXPECT_NE(balances.find("\"1001\"\t10\r\n"), std::string::npos) << balances;
  const std::string description = ReadFile(inst_.OutputDir() + "MS.TXT");
  EXPECT_NE(description.find(Gbk("会计年度=2003\r\n")), std::string::npos);
}

TEST_F(HostTest, PluginThatCannotBeLoadedExitsTwo) {
  const std::string entry = inst_.Root() + "/good.json";
  {
    std::FILE* f = std::fopen(entry.c_str(), "wb");
    std::fputs(Entry().c_str(), f);
    std::fclose(f);
  }
  std::string out;
  EXPECT_EQ(Host("run '" + entry + "' --plugin /nonexistent/GLEX07S.so", &out), 2) << out;
  EXPECT_NE(out.find("/nonexistent/GLEX07S.so"), std::string::npos) << out;
  EXPECT_EQ(out.find("Result:"), std::string::npos) << out;
  EXPECT_TRUE(NothingRan());
}

}  // namespace
}  // namespace qrv::testing

namespace qrv::testing {
namespace {

// The administrator's way to the stored form of a password.
TEST_F(HostTest, ScramblePrintsTheStoredFormOfAPassword) {
  std::string out;
  EXPECT_EQ(Host("scramble < /dev/null", &out), 0);
  // The empty password is stored as the scrambled marker text.
  EXPECT_EQ(out.size(), 72u + 1u);
  // Piped in, no prompt: only the stored form is printed.
  const std::string typed = inst_.Root() + "/password.txt";
  {
    std::FILE* f = std::fopen(typed.c_str(), "wb");
    std::fputs("abc\n", f);
    std::fclose(f);
  }
  EXPECT_EQ(Host("scramble < '" + typed + "'", &out), 0);
  EXPECT_EQ(out, "B0986C\n");
  // An argument would show in the process list: refused, nothing printed but why.
  EXPECT_EQ(Host("scramble abc", &out), 2);
  EXPECT_EQ(out.find("B0986C"), std::string::npos) << out;
  EXPECT_NE(out.find("process list"), std::string::npos) << out;
}

TEST_F(HostTest, VersionAndHelp) {
  std::string out;
  EXPECT_EQ(Host("--version", &out), 0);
  EXPECT_EQ(out.rfind("qrvbatch ", 0), 0u) << out;
  EXPECT_EQ(Host("--help", &out), 0);
  for (const char* text : {"Exit status:", "QRV_REGISTRY", "TMPDIR", "QRV_PROGRESS", "scramble"}) {
    EXPECT_NE(out.find(text), std::string::npos) << text;
  }
  EXPECT_EQ(Host("", &out), 2);
}

}  // namespace
}  // namespace qrv::testing

namespace qrv {
namespace {

// The entry the desktop client writes reads back as the same parameters.
TEST(EntryJsonTest, ReadsBackAsTheSameEntry) {
  Variant job = Variant::ArrayOf({Variant(), "GLEX07.TXT", Variant::Null(), 2003, int64_t{1} << 40, 0.1,
                                  1e300, -2.0, true, Variant::ArrayOf({"\x04", "2003\"01\\01", "\t\n\x01"})});
  const Variant entry = Variant::ArrayOf({"0001", "DEMO01", "用户", job, "DEMO01", "A"});
  const std::string text = EntryJson(entry);
  const Variant back = ParseEntry(text);
  EXPECT_EQ(EntryJson(back), text);
  const Variant& read_job = back.At(3);
  EXPECT_TRUE(read_job.At(0).IsEmpty());
  EXPECT_TRUE(read_job.At(2).IsNull());
  EXPECT_EQ(read_job.At(4).AsInt64(), int64_t{1} << 40);
  EXPECT_EQ(read_job.At(5).type(), VarType::kDouble);
  EXPECT_EQ(read_job.At(5).AsDouble(), 0.1);
  EXPECT_EQ(read_job.At(7).type(), VarType::kDouble);  // -2.0 stays a floating-point number
  EXPECT_EQ(read_job.At(9).At(1).AsString(), "2003\"01\\01");
  EXPECT_EQ(read_job.At(9).At(2).AsString(), "\t\n\x01");
  EXPECT_EQ(back.At(2).AsString(), "用户");
  EXPECT_THROW(EntryJson(Variant::Array(1, 2)), Exception);
}

}  // namespace
}  // namespace qrv
