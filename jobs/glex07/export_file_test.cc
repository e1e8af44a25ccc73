/*
 * Tests ExportFile against a RecordingLog that keeps each ended log entry. Records are converted
 * to code page 936 and get CRLF at every line break. The run log gets one entry that holds the
 * records either as assembled or split into lines. A file destroyed without Finish cancels its
 * entry and leaves the directory empty. Check raises EncodingError naming the file, the caller's
 * place and the refused character.
 */
#include "jobs/glex07/export_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace qrv::glex07 {
namespace {

using testing::ReadFile;
using testing::TempDir;

// A run log that keeps its entries, as the run log keeps streamed lines.
class RecordingLog : public LogEntryWriter {
 public:
  void Begin(std::string_view text) override {
    open_ = true;
    entry_ = text;
  }
  void Append(std::string_view text) override {
    // Text that comes after Cancel, or before any Begin, is dropped.
    if (open_) entry_ += text;
  }
  void End(std::string_view text) override {
    Append(text);
    open_ = false;
    // An entry is kept only at End, so a cancelled one never reaches entries.
    entries.push_back(entry_);
  }
  void Cancel() override {
    open_ = false;
    ++cancelled;
  }
  std::vector<std::string> entries;
  int cancelled = 0;

 private:
  bool open_ = false;
  std::string entry_;
};

const CodePageEncoder& Gbk() { return CodePageEncoder::For("936"); }

TEST(ExportFileTest, TheFileHasItsRecordsSplitAtEveryBreakAndTheLogEitherForm) {
  // Records with a lone LF, in UTF-8; the file is GBK ("记" is BC C7).
  const std::string records = "\"记\"\t1\r\nA\nB\r\n";
  for (auto form : {ExportFile::LogForm::kAsAssembled, ExportFile::LogForm::kSplitLines}) {
    TempDir dir;
    const std::string path = dir.File("PZ.TXT");
    RecordingLog log;
    ExportFile file(log, Gbk(), "voucher file", path, form);
    file.Block() = records;
    file.Flush();
    file.Finish("\x1a\r\n", "<end>")->RenameIntoPlace();
    // The lone LF after A becomes CRLF, "记" becomes BC C7, and the file tail follows the records.
    EXPECT_EQ(ReadFile(path), "\"\xbc\xc7\"\t1\r\nA\r\nB\r\n\x1a\r\n");
    ASSERT_EQ(log.entries.size(), 1u);
    const std::string logged =
        form == ExportFile::LogForm::kAsAssembled ? records : "\"记\"\t1\r\nA\r\nB\r\n";
    EXPECT_EQ(log.entries[0], "INSERT " + logged + "<end> INTO " + path);
  }
}

TEST(ExportFileTest, AFileThatIsNotFinishedLeavesNoTrace) {
  TempDir dir;
  RecordingLog log;
  {
    ExportFile file(log, Gbk(), "account file", dir.File("KM.TXT"), ExportFile::LogForm::kSplitLines);
    file.WriteRecords("\"1001\"\r\n");
  }
  EXPECT_EQ(log.cancelled, 1);
  EXPECT_TRUE(log.entries.empty());
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(ExportFileTest, ARefusedTextIsNamedWithItsPlaceAndCharacter) {
  TempDir dir;
  RecordingLog log;
  const std::string path = dir.File("PZ.TXT");
  ExportFile file(log, Gbk(), "voucher file", path, ExportFile::LogForm::kAsAssembled);
  const struct {
    std::string text;
    std::string problem;
  } cases[] = {
      {std::string("ab\0c", 4), "character 3: a NUL character (U+0000)"},
      {"a\xff", "character 2: "},
      {"收😀", "character 2: code page 936 cannot hold the character U+1F600"},
  };
  for (const auto& c : cases) {
    try {
      file.Check(c.text, [] { return std::string("line 7, column TB010 (摘要)"); });
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const EncodingError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("The voucher file " + path +
                             " cannot be written: line 7, column TB010 (摘要), " + c.problem),
                std::string::npos)
          << message;
    }
  }
  file.Check("收款 plain", [] { return std::string("never asked"); });
}

}  // namespace
}  // namespace qrv::glex07
