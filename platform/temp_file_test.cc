// Temporary files are hidden and carry the product's own mark, so that the
// clean-up after a killed run finds only its own files; a file can be kept
// under a second name of that form while its target is replaced.
#include "platform/temp_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace qrv {
namespace {

namespace fs = std::filesystem;

// The name is a dot, the target's name, ".qrvtmp-" and six more characters; only that prefix and
// the total length are checked, not the six characters themselves.
TEST(TempFileTest, NameIsHiddenAndMarkedAsTheProductsOwn) {
  testing::TempDir dir("tempname");
  TempFile file(dir.File("PZ.TXT"));
  const std::string name = fs::path(file.Path()).filename().string();
  EXPECT_EQ(name.rfind(".PZ.TXT.qrvtmp-", 0), 0u) << name;
  EXPECT_EQ(name.size(), std::string(".PZ.TXT.qrvtmp-").size() + 6);
  EXPECT_TRUE(IsLeftoverTempName(name, "PZ.TXT"));
  EXPECT_FALSE(IsLeftoverTempName(name, "KM.TXT"));
}

TEST(TempFileTest, CleanUpRemovesOnlyTheTemporaryFilesOfTheNamedTargets) {
  testing::TempDir dir("cleanup");
  const char* const kept[] = {"PZ.TXT",
                              "PZ.TXT.tmp-backup",
                              "PZ.TXT.tmp-ABC123",
                              "OTHER.TXT.tmp-ABCDEF",
                              ".OTHER.TXT.qrvtmp-ABCDEF",
                              "PZ.TXT.qrvtmp-ABCDEF",
                              ".PZ.TXT.qrvtmp-ABCDE",
                              ".PZ.TXT.qrvtmp-ABCDEFG",
                              ".PZ.TXT.qrvtmp-AB-DEF",
                              "..PZ.TXT.qrvtmp-ABCDEF"};
  // Only hidden names that carry the mark of a named target and exactly six letters or digits
  // after it are removed. Each kept name varies one part of that form: no leading dot, a second
  // leading dot, five or seven characters, a hyphen among them, another suffix, or a target that
  // was not named.
  const char* const removed[] = {".PZ.TXT.qrvtmp-ABCDEF", ".PZ.TXT.qrvtmp-a1B2c3", ".KM.TXT.qrvtmp-000000"};
  for (const char* name : kept) testing::WriteFile(dir.File(name), "x");
  for (const char* name : removed) testing::WriteFile(dir.File(name), "x");
  fs::create_directory(dir.File(".YE.TXT.qrvtmp-ABCDEF"));  // not a file: stays
  RemoveLeftoverTempFiles(dir.Path(), {"PZ.TXT", "KM.TXT", "YE.TXT"});
  for (const char* name : kept) EXPECT_TRUE(fs::exists(dir.File(name))) << name;
  for (const char* name : removed) EXPECT_FALSE(fs::exists(dir.File(name))) << name;
  EXPECT_TRUE(fs::is_directory(dir.File(".YE.TXT.qrvtmp-ABCDEF")));
}

TEST(TempFileTest, LinkAsideKeepsTheFileUnderASecondName) {
  testing::TempDir dir("aside");
  const std::string target = dir.File("KM.TXT");
  // With no target to keep, LinkAside returns an empty path and leaves ENOENT in errno.
  EXPECT_EQ(LinkAside(target), "");
  EXPECT_EQ(errno, ENOENT);
  testing::WriteFile(target, "previous");
  const std::string aside = LinkAside(target);
  ASSERT_FALSE(aside.empty());
  EXPECT_TRUE(IsLeftoverTempName(fs::path(aside).filename().string(), "KM.TXT"));
  // After the target's name is gone, the content can still be read under the second name, so the
  // target can be replaced without losing the old file.
  ASSERT_EQ(unlink(target.c_str()), 0);
  EXPECT_EQ(testing::ReadFile(aside), "previous");
}

}  // namespace
}  // namespace qrv
