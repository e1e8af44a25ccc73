// `qrvbatch validate` through the real host: the demo export's files are
// valid and their counts match what the export reports, damaged copies of
// them are each reported with the right file, line and kind, and exit status,
// and hostile copies (files that cannot be opened, records over many lines,
// huge counts of sections and categories, huge lines, control characters,
// amounts beyond any double, a description at odds with itself) end in a
// short, truthful report within generous bounds of time and memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/e2e_installation.h"

namespace qrv::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The bounds of time and memory below are about ten times what an optimised
// build needs and many times below what the checker took before. Unoptimised
// and sanitized builds (the tests also run under AddressSanitizer) are ten
// or twenty times slower, and sanitized ones several times bigger: the bounds
// grow with them.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif
#if defined(NDEBUG)
constexpr bool kOptimised = true;
#else
constexpr bool kOptimised = false;
#endif
constexpr double kTimeScale = kSanitized || !kOptimised ? 10 : 1;
constexpr long kMemoryScale = kSanitized ? 3 : 1;

// Runs the host with arguments; its exit status, standard output in *out.
int Host(const std::string& args, std::string* out) { return RunHostCommand(args, out, "", false); }

std::string Read(const std::string& path) { return ReadFile(path); }
void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file's lines without their CR LF (the file ends in CR LF).
std::vector<std::string> Lines(const std::string& bytes) {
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
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t at; (at = line.find('\t', start)) != std::string::npos; start = at + 1) {
    fields.push_back(line.substr(start, at - start));
  }
  fields.push_back(line.substr(start));
  return fields;
}
std::string Record(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) line += (i ? "\t" : "") + fields[i];
  return line;
}

// The index of the first line that begins with the bytes of prefix (UTF-8,
// written in GBK); fails the test when there is none.
size_t LineStarting(const std::vector<std::string>& lines, const std::string& prefix) {
  const std::string bytes = Gbk(prefix);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].compare(0, bytes.size(), bytes) == 0) return i;
  }
  ADD_FAILURE() << "no line begins with " << prefix;
  return 0;
}

// What one run of the host under a wall-clock bound left.
struct BoundedRun {
  int status = -1;  // the exit status; -1 when it was killed or died of a signal
  bool timed_out = false;
  double seconds = 0;            // on the wall clock
  double cpu_seconds = 0;        // user and system: steadier than the wall clock on a busy machine
  long peak_rss_mib = 0;         // of the host, sampled (PeakRssKib)
  int64_t bytes = 0, lines = 0;  // of its standard output
  std::string head;              // the first MiB of it
};

// The peak resident memory of the process pid so far, in KiB, once it runs
// binary; 0 before. The kernel's own figure for a child (wait4) is of no use
// here: it counts this process's pages, which the child shares between fork
// and exec, and a test process under AddressSanitizer holds hundreds of MiB.
long PeakRssKib(pid_t pid, const fs::path& binary) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::error_code ec;
  if (fs::read_symlink(proc + "/exe", ec) != binary || ec) return 0;
  std::ifstream status(proc + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

// Runs the host with args, its standard output into out_file and its
// standard error discarded; kills it after limit seconds. Its peak memory is
// sampled every few milliseconds: the peak of a run that holds much memory
// lasts far longer than that.
BoundedRun RunBounded(const std::vector<std::string>& args, double limit, const std::string& out_file) {
  std::vector<std::string> words = {HostBinary()};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const fs::path binary = fs::canonical(words[0]);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = open("/dev/null", O_WRONLY);
    if (out < 0 || null < 0 || dup2(out, 1) < 0 || dup2(null, 2) < 0) _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  BoundedRun run;
  int status = 0;
  struct rusage usage {};
  long peak_kib = 0;
  for (;;) {
    peak_kib = std::max(peak_kib, PeakRssKib(pid, binary));
    const pid_t done = wait4(pid, &status, WNOHANG, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (done == pid) break;
    if (done < 0) {
      ADD_FAILURE() << "wait4 failed";
      return run;
    }
    if (run.seconds > limit) {
      run.timed_out = true;
      kill(pid, SIGKILL);
      wait4(pid, &status, 0, &usage);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.peak_rss_mib = peak_kib / 1024;
  run.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                    static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  std::ifstream in(out_file, std::ios::binary);
  std::vector<char> buf(1 << 20);
  while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0) {
    const auto n = static_cast<size_t>(in.gcount());
    if (run.head.size() < buf.size()) run.head.append(buf.data(), std::min(n, buf.size() - run.head.size()));
    run.bytes += static_cast<int64_t>(n);
    run.lines += std::count(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n), '\n');
  }
  return run;
}

// The kinds of the problems a JSON report lists for file, in its order.
std::vector<std::string> KindsIn(const json& report, const std::string& file) {
  std::vector<std::string> kinds;
  for (const auto& p : report["problems"]) {
    if (p["file"] == file) kinds.push_back(p["kind"]);
  }
  return kinds;
}

// What a bounded run says about itself, for failure messages.
std::string Describe(const BoundedRun& run) {
  return "status " + std::to_string(run.status) + (run.timed_out ? " (killed at the time limit)" : "") +
         ", " + std::to_string(run.seconds) + " s (CPU " + std::to_string(run.cpu_seconds) +
         " s), peak RSS " + std::to_string(run.peak_rss_mib) + " MiB, " + std::to_string(run.lines) +
         " lines / " + std::to_string(run.bytes) + " bytes of report:\n" + run.head.substr(0, 3000);
}

class ValidateDemoTest : public ::testing::Test {
 protected:
  // The demo export, made once through the real host and plug-in.
  static void SetUpTestSuite() {
    temp_ = new TempDir("validate_demo_");
    root_ = new std::string(temp_->Path());
    demo_output_ = new std::string;
    demo_status_ = Host("demo " + *root_ + "/demo", demo_output_);
  }
  static void TearDownTestSuite() {
    delete root_;
    delete temp_;
    delete demo_output_;
  }
  static std::string Files() { return *root_ + "/demo/server/S_DATA/ADMIN/"; }
  // A fresh copy of the demo's set in a directory of its own.
  static std::string CopyOfSet(const std::string& name) {
    const std::string dir = *root_ + "/" + name + "/";
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(Files()))
      fs::copy_file(e.path(), dir + e.path().filename().string());
    return dir;
  }
  // Edits the lines of one file of a set.
  static void EditLines(const std::string& path, const std::function<void(std::vector<std::string>&)>& edit) {
    auto lines = Lines(Read(path));
    edit(lines);
    Write(path, Join(lines));
  }

  // Runs validate --json on dir; the report, the exit status in *status.
  static json Validate(const std::string& dir, int* status, const std::string& options = "") {
    std::string out;
    *status = Host("validate " + dir + " --json " + options, &out);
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
  const std::regex listed(R"(\n  (\S+\.TXT)  \((\d+) lines\))");
  for (std::sregex_iterator it(demo_output_->begin(), demo_output_->end(), listed), end; it != end; ++it) {
    exported[(*it)[1]] = std::stoll((*it)[2]);
  }
  ASSERT_EQ(exported.size(), 4u) << *demo_output_;
  int64_t split_records = 0;
  for (const auto& p : r["problems"]) split_records += p["kind"] == "split-record" ? 1 : 0;
  std::map<std::string, int64_t> records;
  for (const auto& f : r["files"]) {
    const std::string name = f["file"];
    if (f["role"] == "description") {
      EXPECT_EQ(f["lines"], exported[name]);
      continue;
    }
    EXPECT_EQ(f["lines"].get<int64_t>() - 1, exported[name]) << name;
    records[f["role"]] = f["records"];
  }
  EXPECT_EQ(records["accounts"], exported["KMDM.TXT"]);
  EXPECT_EQ(records["balances"], exported["NCYE.TXT"]);
  EXPECT_EQ(records["vouchers"], exported["PZ.TXT"] - split_records);

  // The same as text: the summary after the problems.
  std::string text;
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
    int field;  // 0: no field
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
      {"a byte sequence invalid in GBK", "PZ.TXT", SetField(30, 6, "\"\x81\x7f\""), "PZ.TXT", "bad-bytes", 6,
       4},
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
         return int64_t{-1};
       },
       "GLEX07.TXT", "bad-period", 0, 4},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = CopyOfSet("case" + std::to_string(index++));
    std::string bytes = Read(dir + c.damaged);
    const int64_t line = c.damage(bytes);
    ASSERT_GT(line, 0);
    Write(dir + c.damaged, bytes);
    int status;
    json r = Validate(dir, &status);
    EXPECT_EQ(status, c.exit_status) << r.dump(2);
    bool found = false;
    for (const auto& p : r["problems"]) {
      if (p["file"] == c.reported && p["line"] == line && p["kind"] == c.kind &&
          (c.field == 0 ? p["field"].is_null() : p["field"] == c.field)) {
        found = true;
      }
    }
    EXPECT_TRUE(found) << "expected " << c.reported << ":" << line << " " << c.kind << "\n"
                       << r["problems"].dump(2);
  }
}

TEST_F(ValidateDemoTest, WithoutADescriptionFileOrWithAnUnknownCodePageNothingIsChecked) {
  ASSERT_EQ(demo_status_, 0) << *demo_output_;
  const std::string dir = *root_ + "/nodesc/";
  fs::create_directories(dir);
  for (const auto& e : fs::directory_iterator(Files())) {
    if (e.path().filename() != "GLEX07.TXT") fs::copy_file(e.path(), dir + e.path().filename().string());
  }
  int status;
  EXPECT_TRUE(Validate(dir, &status).is_null());
  EXPECT_EQ(status, 2);
  EXPECT_TRUE(Validate(Files(), &status, "--code-page 1252").is_null());
  EXPECT_EQ(status, 2);
  std::string out;
  EXPECT_EQ(Host("validate", &out), 2);
}

TEST_F(ValidateDemoTest, AFileThatCannotBeOpenedIsAProblemOfThatFile) {
  ASSERT_EQ(demo_status_, 0) << *demo_output_;
  const std::string long_name = [] {
    std::string name;
    for (int i = 0; i < 300; ++i) name += "长";
    return name;
  }();
  struct Case {
    const char* name;
    std::string file;  // as reported
    std::function<void(const std::string& dir)> damage;
    const char* reason;  // in the message
  };
  const std::vector<Case> cases = {
      {"a link to itself", "KMDM.TXT",
       [](const std::string& dir) {
         fs::remove(dir + "KMDM.TXT");
         fs::create_symlink("KMDM.TXT", dir + "KMDM.TXT");
       },
       "Too many levels of symbolic links"},
      {"a name of 300 characters", long_name,
       [&](const std::string& dir) {
         EditLines(dir + "GLEX07.TXT", [&](std::vector<std::string>& lines) {
           lines[LineStarting(lines, "文件名=PZ.TXT")] = Gbk("文件名=" + long_name);
         });
       },
       "File name too long"},
      {"a FIFO", "PZ.TXT",
       [](const std::string& dir) {
         fs::remove(dir + "PZ.TXT");
         ASSERT_EQ(mkfifo((dir + "PZ.TXT").c_str(), 0644), 0);
       },
       "not a regular file (a FIFO)"},
      {"a directory", "NCYE.TXT",
       [](const std::string& dir) {
         fs::remove(dir + "NCYE.TXT");
         fs::create_directory(dir + "NCYE.TXT");
       },
       "not a regular file (a directory)"},
      {"a device that never ends", "PZ.TXT",
       [](const std::string& dir) {
         fs::remove(dir + "PZ.TXT");
         fs::create_symlink("/dev/zero", dir + "PZ.TXT");
       },
       "not a regular file (a character device)"},
      {"a file it may not read", "KMDM.TXT",
       [](const std::string& dir) { fs::permissions(dir + "KMDM.TXT", fs::perms::none); },
       "Permission denied"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.reason) == "Permission denied" && geteuid() == 0) continue;  // root reads it anyway
    const std::string dir = CopyOfSet("unopened" + std::to_string(index++));
    c.damage(dir);
    const BoundedRun run = RunBounded({"validate", dir, "--json"}, 60, dir + "../report.json");
    EXPECT_EQ(run.status, 4) << Describe(run);
    if (run.status != 4) continue;
    const json r = json::parse(run.head);
    bool found = false;
    for (const auto& p : r["problems"]) {
      found = found || (p["file"] == c.file && p["kind"] == "io" &&
                        p["message"].get<std::string>().find(c.reason) != std::string::npos);
    }
    EXPECT_TRUE(found) << r["problems"].dump(2);
  }
}

TEST_F(ValidateDemoTest, ARecordOverManyLinesIsReadOnce) {
  ASSERT_EQ(demo_status_, 0) << *demo_output_;
  // A summary opens a quote that never closes: every line after it could
  // continue that record. Before, the held lines were scanned again for
  // each line: about a minute of CPU for these 1.2 MB; now a fraction of a
  // second.
  const std::string dir = CopyOfSet("many_lines");
  std::string bytes = Gbk("\"1001\"\t\"2003-01-01\"\t\"记\"\t\"X1\"\t0\t\"open") + "\r\n";
  for (int i = 0; i < 400000; ++i) bytes += "x\r\n";
  Write(dir + "PZ.TXT", bytes + "\x1a\r\n");
  const BoundedRun run = RunBounded({"validate", dir, "--json"}, 60, dir + "../report.json");
  ASSERT_EQ(run.status, 4) << Describe(run);
  EXPECT_LT(run.cpu_seconds, 2 * kTimeScale) << Describe(run);
  const json r = json::parse(run.head);
  bool found = false;
  for (const auto& p : r["problems"])
    found = found || (p["file"] == "PZ.TXT" && p["line"] == 1 && p["kind"] == "field-count");
  EXPECT_TRUE(found) << r["problems"].dump(2);
}

TEST_F(ValidateDemoTest, ManySectionsAndCategoriesGiveAShortReport) {
  ASSERT_EQ(demo_status_, 0) << *demo_output_;
  struct Case {
    const char* name;
    std::function<void(const std::string& dir)> damage;
    int status;
    const char* said;  // in the report, for what is not listed
  };
  const std::vector<Case> cases = {
      {"200,000 sections naming data files",
       [](const std::string& dir) {
         EditLines(dir + "GLEX07.TXT", [](std::vector<std::string>& lines) {
           std::vector<std::string> extra;
           for (int i = 0; i < 200000; ++i) {
             const std::string n = std::to_string(i);
             extra.insert(extra.end(),
                          {"[X" + n + "]", Gbk("文件名=X" + n + ".TXT"), Gbk("字段=A,字符型(4)")});
           }
           const size_t at = LineStarting(lines, "[科目]");
           lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), extra.begin(), extra.end());
         });
       },
       4, "more sections name data files"},
      {"400,000 account categories",
       [](const std::string& dir) {
         for (const char* file : {"KMDM.TXT", "NCYE.TXT"}) {
           EditLines(dir + file, [&](std::vector<std::string>& lines) {
             lines.pop_back();  // the end mark
             for (int i = 0; i < 400000; ++i) {
               const std::string n = std::to_string(i);
               lines.push_back(
                   std::string(file) == "KMDM.TXT"
                       ? Gbk("\"Z" + n + "\"\t\"N\"\t1\t\"RMB\"\t\"\"\t\"C" + n + "\"\t\"一般科目\"")
                       : "\"Z" + n + "\"\t1");
             }
             lines.push_back("\x1a");
           });
         }
       },
       0, "more categories ("},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = CopyOfSet("many" + std::to_string(index++));
    c.damage(dir);
    // Before, both were quadratic (about a minute and two minutes of CPU)
    // and listed a line for each section or category; now about a second
    // and a few dozen lines.
    const BoundedRun run = RunBounded({"validate", dir}, 120, dir + "../report.txt");
    EXPECT_EQ(run.status, c.status) << Describe(run);
    EXPECT_LT(run.cpu_seconds, 5 * kTimeScale) << Describe(run);
    EXPECT_LT(run.lines, 200) << Describe(run);
    EXPECT_NE(run.head.find(c.said), std::string::npos) << Describe(run);
  }
}

TEST_F(ValidateDemoTest, HugeLinesTakeBoundedMemoryAndGiveAShortReport) {
  ASSERT_EQ(demo_status_, 0) << *demo_output_;
  // Eight period lines of 15 MiB each before the section [科目].
  const std::string periods = CopyOfSet("long_periods");
  const std::string description = Read(periods + "GLEX07.TXT");
  const size_t at = description.find(Gbk("[科目]"));
  ASSERT_NE(at, std::string::npos);
  {
    std::ofstream out(periods + "GLEX07.TXT", std::ios::binary);
    out << description.substr(0, at);
    const std::string line = Gbk("期间=") + std::string(15 << 20, '1') + "\r\n";
    for (int i = 0; i < 8; ++i) out << line;
    out << description.substr(at);
  }
  const std::string tabs = CopyOfSet("many_tabs");
  Write(tabs + "NCYE.TXT", std::string(16000000, '\t') + "\r\n" + Read(tabs + "NCYE.TXT"));
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {"description lines of 15 MiB", {"validate", periods}},
      {"the same as JSON", {"validate", periods, "--json"}},
      {"a record of 16 million tabs", {"validate", tabs}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Before: every value quoted whole (a report of 126 MB) and 300 MB of
    // memory, 580 MB as JSON, 500 MB for the tabs. Now about 20 MiB
    // whatever the lines: the longest line read is 16 MiB, a line's fields
    // beyond those declared are counted, not kept, and a message quotes only
    // the beginning of a value.
    const BoundedRun run = RunBounded(c.args, 60, *root_ + "/report.out");
    EXPECT_EQ(run.status, 4) << Describe(run);
    EXPECT_LT(run.peak_rss_mib, 64 * kMemoryScale) << Describe(run);
    EXPECT_LT(run.bytes, 64 << 10) << Describe(run);
  }
}

TEST_F(ValidateDemoTest, ControlCharactersInValuesAreEscapedInTheTextReport) {
  ASSERT_EQ(demo_status_, 0) << *demo_output_;
  struct Case {
    const char* name;
    std::function<void(const std::string& dir)> damage;
    const char* escaped;  // as the report shows it
  };
  const std::vector<Case> cases = {
      {"a label that clears the screen",
       [](const std::string& dir) {
         EditLines(dir + "PZ.TXT", [](std::vector<std::string>& lines) {
           auto fields = Fields(lines[0]);
           fields[0] = "\"\x1b[2J\"";
           lines[0] = Record(fields);
         });
       },
       "\\x1B[2J"},
      {"a summary that forges the report's last line",
       [](const std::string& dir) {
         EditLines(dir + "PZ.TXT", [](std::vector<std::string>& lines) {
           auto fields = Fields(lines[0]);
           fields[5] = "\"" + std::string(30, 'Y') + "\r\n0 errors, 0 warnings\"";
           lines[0] = Record(fields);
         });
       },
       "\\n0 errors, 0 warnings"},
      {"a year that clears the screen",
       [](const std::string& dir) {
         EditLines(dir + "GLEX07.TXT", [](std::vector<std::string>& lines) {
           lines[LineStarting(lines, "会计年度=")] = Gbk("会计年度=20\x1b[2J03");
         });
       },
       "\\x1B[2J"},
  };
  int index = 0;
  const std::regex summary(R"(\d+ errors?, \d+ warnings?)");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = CopyOfSet("controls" + std::to_string(index++));
    c.damage(dir);
    const BoundedRun run = RunBounded({"validate", dir}, 60, dir + "../report.txt");
    EXPECT_NE(run.status, -1) << Describe(run);
    EXPECT_EQ(run.head.find_first_of("\x1b\r"), std::string::npos) << Describe(run);
    EXPECT_NE(run.head.find(c.escaped), std::string::npos) << Describe(run);
    // The summary line is the last line and the only one of its form.
    int summaries = 0;
    std::string last;
    std::istringstream lines(run.head);
    for (std::string line; std::getline(lines, line); last = line)
      summaries += std::regex_match(line, summary);
    EXPECT_EQ(summaries, 1) << Describe(run);
    EXPECT_TRUE(std::regex_match(last, summary)) << Describe(run);
  }
}

TEST_F(ValidateDemoTest, SumsAreExactWhateverTheDeclaredPrecision) {
  ASSERT_EQ(demo_status_, 0) << *demo_output_;
  struct Case {
    const char* name;
    const char* declared;                                      // the amounts' 数值型 arguments
    std::vector<std::pair<std::string, std::string>> amounts;  // debit and credit of one voucher's records
    std::vector<std::string> kinds;                            // reported in the voucher file
    bool totals;                                               // the totals can be given
  };
  const std::vector<Case> cases = {
      {"1E17 against 2E17", "13,2", {{"1E17", "0"}, {"0", "2E17"}}, {"unbalanced-voucher"}, true},
      {"a cent beyond a double's digits",
       "13,2",
       {{"1E17", "0"}, {"0", "1E17"}, {"0.01", "0"}},
       {"unbalanced-voucher"},
       true},
      {"declared (30,20)", "30,20", {{"100", "0"}, {"0", "100.01"}}, {"unbalanced-voucher"}, true},
      {"declared (999999,999999)",
       "999999,999999",
       {{"100", "0"}, {"0", "100.01"}},
       {"unbalanced-voucher"},
       true},
      {"0.1 + 0.2 against 0.3 at (30,20)", "30,20", {{"0.1", "0"}, {"0.2", "0"}, {"0", "0.3"}}, {}, true},
      // The voucher cannot be judged, and the file's debit total not given.
      {"more digits than can be summed",
       "13,2",
       {{"1E40", "0"}, {"1", "0"}, {"0", "1E40"}},
       {"amount-overflow", "amount-overflow"},
       false},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = CopyOfSet("sums" + std::to_string(index++));
    EditLines(dir + "GLEX07.TXT", [&](std::vector<std::string>& lines) {
      for (const char* field : {"借方金额", "贷方金额"}) {
        std::string& line = lines[LineStarting(lines, std::string("字段=") + field)];
        line = Gbk(std::string("字段=") + field + ",数值型(" + c.declared + ")");
      }
    });
    std::vector<std::string> records;
    for (const auto& [debit, credit] : c.amounts) {
      records.push_back(Gbk("\"1001\"\t\"2003-01-05\"\t\"记\"\t\"T1\"\t0\t\"\"\t") + debit + "\t" + credit +
                        "\t0\t0\t0\t0\t\"RMB\"\t1");
    }
    records.push_back("\x1a");
    Write(dir + "PZ.TXT", Join(records));
    const BoundedRun run = RunBounded({"validate", dir, "--json"}, 60, dir + "../report.json");
    EXPECT_EQ(run.status, 0) << Describe(run);
    if (run.status != 0) continue;
    const json r = json::parse(run.head);
    EXPECT_EQ(KindsIn(r, "PZ.TXT"), c.kinds) << r.dump(2);
    EXPECT_EQ(r["debit_total"].is_number(), c.totals) << r.dump(2);
    EXPECT_TRUE(r["credit_total"].is_number()) << r.dump(2);
  }
}

TEST_F(ValidateDemoTest, TheDescriptionAgreesWithItself) {
  ASSERT_EQ(demo_status_, 0) << *demo_output_;
  struct Case {
    const char* name;
    std::function<void(std::vector<std::string>& lines)> edit;
    std::vector<std::string> kinds;  // reported in the description file
  };
  const std::vector<Case> cases = {
      {"13 periods declared, 12 listed, no current period (a mistyped company)",
       [](std::vector<std::string>& lines) {
         lines[LineStarting(lines, "会计期数=")] = Gbk("会计期数=13");
         lines[LineStarting(lines, "当前会计期=")] = Gbk("当前会计期=");
       },
       {"period-count", "current-period"}},
      {"a current period after the year",
       [](std::vector<std::string>& lines) {
         lines[LineStarting(lines, "当前会计期=")] = Gbk("当前会计期=2004-01-01");
       },
       {"current-period"}},
      {"a period line missing",
       [](std::vector<std::string>& lines) { lines.erase(lines.begin() + LineStarting(lines, "期间=12,")); },
       {"period-count"}},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = CopyOfSet("consistency" + std::to_string(index++));
    EditLines(dir + "GLEX07.TXT", c.edit);
    const BoundedRun run = RunBounded({"validate", dir, "--json"}, 60, dir + "../report.json");
    EXPECT_EQ(run.status, 4) << Describe(run);
    if (run.status != 4) continue;
    const json r = json::parse(run.head);
    EXPECT_EQ(KindsIn(r, "GLEX07.TXT"), c.kinds) << r.dump(2);
  }
}

}  // namespace
}  // namespace qrv::testing
