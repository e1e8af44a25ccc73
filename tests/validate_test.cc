// `qrvbatch validate` through the real host: the demo export's files are
// valid and their counts match what the export reports, and damaged copies of
// them are each reported with the right file, line and kind, and exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/e2e_installation.h"

namespace qrv::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs the host with arguments; its exit status, standard output in *out.
int Host(const std::string& args, std::string* out) { return RunHostCommand(args, out, "", false); }

std::string Read(const std::string& path) { return ReadFile(path); }
// Writes in binary mode and truncates first, so CR LF line ends and any damaged bytes reach the
// file exactly as given.
void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A file's lines without their CR LF (the file ends in CR LF).
std::vector<std::string> Lines(const std::string& bytes) {
  // Only pieces followed by CR LF become lines: "a\r\nb\r\nc" gives {"a", "b"}, the unterminated
  // "c" is dropped, and a lone LF stays inside its line.
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at; (at = bytes.find("\r\n", start)) != std::string::npos; start = at + 2) {
    lines.push_back(bytes.substr(start, at - start));
  }
  return lines;
}
std::string Join(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const auto& l : lines) bytes += l + "\r\n";
  return bytes;
}
// Splits on tabs and always yields at least one field, keeping empty ones: "a\t\tb" gives {"a",
// "", "b"}; Record joins them back with tabs.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t at; (at = line.find('\t', start)) != std::string::npos; start = at + 1) {
    fields.push_back(line.substr(start, at - start));
  }
  fields.push_back(line.substr(start));
  return fields;
}
// The inverse of Fields, so Record(Fields(line)) gives back the same line.
std::string Record(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) line += (i ? "\t" : "") + fields[i];
  return line;
}

class ValidateDemoTest : public ::testing::Test {
 protected:
  // The demo export, made once through the real host and plug-in.
  static void SetUpTestSuite() {
    // Kept as heap-allocated statics so every test in the suite shares one demo export, which
    // TearDownTestSuite frees.
    temp_ = new TempDir("validate_demo_");
    root_ = new std::string(temp_->Path());
    demo_output_ = new std::string;
    // The status is stored rather than asserted here; each test asserts it first, so a failed demo
    // fails every test and shows the host's output.
    demo_status_ = Host("demo " + *root_ + "/demo", demo_output_);
  }
  static void TearDownTestSuite() {
    delete root_;
    delete temp_;
    delete demo_output_;
  }
  // Ends in a slash so callers can append a file name directly.
  static std::string Files() { return *root_ + "/demo/server/S_DATA/ADMIN/"; }

  // Runs validate --json on dir; the report, the exit status in *status.
  static json Validate(const std::string& dir, int* status, const std::string& options = "") {
    std::string out;
    *status = Host("validate " + dir + " --json " + options, &out);
    // Empty output becomes a null json, which the last test relies on; any other output must parse
    // as JSON or parse throws.
    return out.empty() ? json() : json::parse(out);
  }

  static TempDir* temp_;
  static std::string* root_;
  static std::string* demo_output_;
  static int demo_status_;
};
TempDir* ValidateDemoTest::temp_ = nullptr;
std::string* ValidateDemoTest::root_ = nullptr;
std::string* ValidateDemoTest::demo_output_ = nullptr;
// Stays -1 until SetUpTestSuite has run the demo.
int ValidateDemoTest::demo_status_ = -1;

TEST_F(ValidateDemoTest, DemoExportIsValidAndItsCountsMatch) {
  ASSERT_EQ(demo_status_, 0) << *demo_output_;
  int status;
  json r = Validate(Files(), &status);
  ASSERT_EQ(status, 0) << r.dump(2);
  EXPECT_EQ(r["errors"], 0);
  EXPECT_EQ(r["description_file"], "GLEX07.TXT");
  EXPECT_EQ(r["year"], "2003");
  EXPECT_EQ(r["periods"], 12);
  EXPECT_GT(r["vouchers"], 2000);
  EXPECT_EQ(r["debit_total"], r["credit_total"]);  // the demo's vouchers balance

  // The host lists each file with its lines, the end-mark line not counted.
  std::map<std::string, int64_t> exported;
  // Matches the host's listing lines such as "\n  KMDM.TXT  (123 lines)", with two spaces of
  // indent and two before the count.
  const std::regex listed(R"(\n  (\S+\.TXT)  \((\d+) lines\))");
  for (std::sregex_iterator it(demo_output_->begin(), demo_output_->end(), listed), end; it != end; ++it) {
    exported[(*it)[1]] = std::stoll((*it)[2]);
  }
  // One description file and three data files.
  ASSERT_EQ(exported.size(), 4u) << *demo_output_;
  int64_t split_records = 0;
  // Counted so the voucher check below can subtract one PZ.TXT line per split-record problem.
  for (const auto& p : r["problems"]) split_records += p["kind"] == "split-record" ? 1 : 0;
  std::map<std::string, int64_t> records;
  for (const auto& f : r["files"]) {
    const std::string name = f["file"];
    if (f["role"] == "description") {
      // The description file has no end-mark line, so its count is compared as is.
      EXPECT_EQ(f["lines"], exported[name]);
      continue;
    }
    // A data file's validated line count includes the end mark, which the host's listing leaves
    // out, hence the minus one.
    EXPECT_EQ(f["lines"].get<int64_t>() - 1, exported[name]) << name;
    records[f["role"]] = f["records"];
  }
  EXPECT_EQ(records["accounts"], exported["KMDM.TXT"]);
  EXPECT_EQ(records["balances"], exported["NCYE.TXT"]);
  EXPECT_EQ(records["vouchers"], exported["PZ.TXT"] - split_records);

  // The same as text: the summary after the problems.
  std::string text;
  // The text report must exit 0 as well and repeat the same account count in its summary.
  EXPECT_EQ(Host("validate " + Files(), &text), 0);
  EXPECT_NE(text.find("KMDM.TXT  accounts: " + std::to_string(exported["KMDM.TXT"]) + " records"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\n0 errors, "), std::string::npos) << text;
}

// A damage done to one file of a copy of the demo's set; returns the line
// (1-based) at which the damage must be reported.
using Damage = std::function<int64_t(std::string& bytes)>;

// Sets field f (1-based) of line n of a data file.
Damage SetField(int64_t n, size_t f, std::string value) {
  // Captures n, f and value by copy, so each case keeps its own position; both are 1-based, hence
  // the n - 1 and f - 1.
  return [=](std::string& bytes) {
    auto lines = Lines(bytes);
    auto fields = Fields(lines[n - 1]);
    fields[f - 1] = value;
    lines[n - 1] = Record(fields);
    bytes = Join(lines);
    return n;
  };
}

TEST_F(ValidateDemoTest, DamagedCopiesAreReportedWhereTheDamageIs) {
  ASSERT_EQ(demo_status_, 0) << *demo_output_;
  struct Case {
    const char* name;
    const char* damaged;  // the file damaged
    Damage damage;
    const char* reported;  // the file the problem is reported in
    const char* kind;
    // With 0 the problem must carry a null field; otherwise its field must equal this number.
    int field;  // 0: no field
    // 4 for each case except the unbalanced voucher, which must be listed while the run still
    // exits 0.
    int exit_status;
  };
  const std::vector<Case> cases = {
      {"a record with one field too few", "PZ.TXT",
       [](std::string& bytes) {
         auto lines = Lines(bytes);
         auto fields = Fields(lines[4]);
         fields.erase(fields.begin() + 5);  // the summary
         lines[4] = Record(fields);
         bytes = Join(lines);
         return int64_t{5};
       },
       "PZ.TXT", "field-count", 0, 4},
      {"a text field unquoted", "KMDM.TXT", SetField(3, 2, "Cash"), "KMDM.TXT", "unquoted-text", 2, 4},
      {"a bad date", "PZ.TXT", SetField(10, 2, "\"2003-02-30\""), "PZ.TXT", "bad-date", 2, 4},
      {"a quoted number", "NCYE.TXT", SetField(2, 2, "\"100\""), "NCYE.TXT", "quoted-number", 2, 4},
      {"the end mark missing", "NCYE.TXT",
       [](std::string& bytes) {
         auto lines = Lines(bytes);
         lines.pop_back();
         bytes = Join(lines);
         return static_cast<int64_t>(lines.size());
       },
       "NCYE.TXT", "end-mark", 0, 4},
      {"a file cut short inside a line", "PZ.TXT",
       [](std::string& bytes) {
         auto lines = Lines(bytes);
         const int64_t n = static_cast<int64_t>(lines.size()) - 3;
         lines.resize(static_cast<size_t>(n));
         std::string last = lines.back().substr(0, 20);
         lines.pop_back();
         bytes = Join(lines) + last;
         return n;
       },
       "PZ.TXT", "line-end", 0, 4},
      {"a line ending in LF alone", "KMDM.TXT",
       [](std::string& bytes) {
         auto lines = Lines(bytes);
         lines[4] += "\n" + lines[5];
         lines.erase(lines.begin() + 5);
         bytes = Join(lines);
         return int64_t{5};
       },
       "KMDM.TXT", "line-end", 0, 4},
      {"a voucher label missing from the account file", "PZ.TXT", SetField(20, 1, "\"9999-99\""), "PZ.TXT",
       "unknown-label", 1, 4},
      {"a balance label missing from the account file", "KMDM.TXT",
       [](std::string& bytes) {
         auto lines = Lines(bytes);
         lines.erase(lines.begin());  // "1001", the first account and the first balance
         bytes = Join(lines);
         return int64_t{1};
       },
       "NCYE.TXT", "unknown-label", 1, 4},
      {"an account label twice", "KMDM.TXT",
       [](std::string& bytes) {
         auto lines = Lines(bytes);
         lines.insert(lines.begin() + 2, lines[1]);
         bytes = Join(lines);
         return int64_t{3};
       },
       "KMDM.TXT", "duplicate-label", 1, 4},
      {"an unbalanced voucher", "PZ.TXT",
       [](std::string& bytes) {
         auto lines = Lines(bytes);
         // The first record with a debit amount; its voucher begins where
         // date, type and number begin.
         size_t n = 0;
         while (Fields(lines[n])[6] == "0") ++n;
         auto fields = Fields(lines[n]);
         fields[6] = std::to_string(std::stoll(fields[6]) + 1);
         lines[n] = Record(fields);
         size_t first = n;
         auto key = [&](size_t i) {
           auto f = Fields(lines[i]);
           return f[1] + f[2] + f[3];
         };
         while (first > 0 && key(first - 1) == key(n)) --first;
         bytes = Join(lines);
         return static_cast<int64_t>(first) + 1;
       },
       "PZ.TXT", "unbalanced-voucher", 0, 0},
      {"a byte sequence invalid in GBK", "PZ.TXT", SetField(30, 6, "\"\x81\x7f\""), "PZ.TXT", "bad-bytes", 6, 4},
      {"a gap between two periods", "GLEX07.TXT",
       [](std::string& bytes) {
         auto lines = Lines(bytes);
         for (size_t i = 0; i < lines.size(); ++i) {
           if (lines[i] == Gbk("期间=3,0301,20030331,1")) {
             lines[i] = Gbk("期间=3,0302,20030331,1");
             bytes = Join(lines);
             return static_cast<int64_t>(i) + 1;
           }
         }
         // Returning -1 when the period line is absent makes the ASSERT_GT below fail the case.
         return int64_t{-1};
       },
       "GLEX07.TXT", "bad-period", 0, 4},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own directory (case0, case1, ...) holding a fresh copy of the demo set,
    // so only one damage is present per run.
    const std::string dir = *root_ + "/case" + std::to_string(index++) + "/";
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(Files())) fs::copy_file(e.path(), dir + e.path().filename().string());
    std::string bytes = Read(dir + c.damaged);
    const int64_t line = c.damage(bytes);
    // Catches a damage function that could not find what it meant to change.
    ASSERT_GT(line, 0);
    Write(dir + c.damaged, bytes);
    int status;
    json r = Validate(dir, &status);
    EXPECT_EQ(status, c.exit_status) << r.dump(2);
    bool found = false;
    // Any matching problem is enough; other problems the damage causes are allowed.
    for (const auto& p : r["problems"]) {
      if (p["file"] == c.reported && p["line"] == line && p["kind"] == c.kind &&
          (c.field == 0 ? p["field"].is_null() : p["field"] == c.field)) {
        found = true;
      }
    }
    EXPECT_TRUE(found) << "expected " << c.reported << ":" << line << " " << c.kind << "\n" << r["problems"].dump(2);
  }
}

TEST_F(ValidateDemoTest, WithoutADescriptionFileOrWithAnUnknownCodePageNothingIsChecked) {
  ASSERT_EQ(demo_status_, 0) << *demo_output_;
  const std::string dir = *root_ + "/nodesc/";
  fs::create_directories(dir);
  for (const auto& e : fs::directory_iterator(Files())) {
    // Copies every file except the description file.
    if (e.path().filename() != "GLEX07.TXT") fs::copy_file(e.path(), dir + e.path().filename().string());
  }
  int status;
  // Null means the host printed nothing to standard output; it must still exit 2.
  EXPECT_TRUE(Validate(dir, &status).is_null());
  EXPECT_EQ(status, 2);
  // The intact set with an unknown code page is refused the same way.
  EXPECT_TRUE(Validate(Files(), &status, "--code-page 1252").is_null());
  EXPECT_EQ(status, 2);
  std::string out;
  // With no directory at all the host also exits 2.
  EXPECT_EQ(Host("validate", &out), 2);
}

}  // namespace
}  // namespace qrv::testing
