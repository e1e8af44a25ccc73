// The run log is a page an administrator opens in a browser; texts typed by
// ERP users (voucher summaries, account names) and the user identifier must
// show there as text, never as markup.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tests/golden_ledger.h"
#include "tests/support/e2e_installation.h"

namespace qrv::testing {
namespace {

// The DOM a headless Chromium builds from a file; empty without Chromium.
std::string RenderedDom(const std::string& path) {
  for (const char* browser : {"chromium", "chromium-browser"}) {
    const std::string probe = std::string("command -v ") + browser + " >/dev/null 2>&1";
    if (std::system(probe.c_str()) != 0) continue;
    const std::string cmd = std::string(browser) +
                            " --headless --no-sandbox --disable-gpu --dump-dom 'file://" + path +
                            "' 2>/dev/null";
    std::string dom;
    RunCommand(cmd, &dom);
    return dom;
  }
  return "";
}

class RunLogEscapingTest : public ::testing::Test {
 protected:
  static E2EOptions Options() {
    E2EOptions o;
    o.user = "R&D<1>";
    return o;
  }
  void SetUp() override {
    inst_.ExecCompany(kLedger);
    inst_.ExecCompany(
        "UPDATE ACTMA SET MA003='现金 <R&D>' WHERE MA001='1001';"
        "UPDATE ACTTB SET TB010='<script>document.title=''owned''</script> & <b>bold</b>' "
        "WHERE TB001='T1' AND TB002='0001' AND TB003='2';");
    const Variant range = Variant::ArrayOf({Variant("\x04"), Variant("20030101"), Variant("20031231")});
    RunOutcome outcome = inst_.Run(inst_.ExportParams("2003", "Y", range));
    ASSERT_FALSE(outcome.raised) << outcome.error;
    ASSERT_EQ(outcome.commits, 1) << outcome.message_text;
    log_path_ = inst_.LogDir() + "0001A.htm";
    log_ = ReadFile(log_path_);
  }
  E2EInstallation inst_{Options()};
  std::string log_path_, log_;
};

TEST_F(RunLogEscapingTest, UserTextsAreEscapedAndTheFrameIsNot) {
  EXPECT_NE(log_.find("LogFile of GLEX07 User :R&amp;D&lt;1&gt; DateTime: "), std::string::npos);
  EXPECT_NE(log_.find(Gbk("\"现金 &lt;R&amp;D&gt;\"")), std::string::npos);
  EXPECT_NE(
      log_.find("\"&lt;script&gt;document.title='owned'&lt;/script&gt; &amp; &lt;b&gt;bold&lt;/b&gt;\""),
      std::string::npos);
  EXPECT_EQ(log_.find("<script>"), std::string::npos);
  EXPECT_EQ(log_.find("<b>"), std::string::npos);
  // The frame stays markup.
  EXPECT_EQ(log_.rfind("<HTML>\r\n<BODY>\r\n", 0), 0u);
  EXPECT_NE(log_.find("</PRE>\r\n<CENTER>\r\n<A HREF=\"https://www.korvanta.com/\">"), std::string::npos);
  // The data files keep the texts as typed.
  const std::string pz = ReadFile(inst_.OutputDir() + "PZ.TXT");
  EXPECT_NE(pz.find("\"<script>document.title='owned'</script> & <b>bold</b>\""), std::string::npos);
}

TEST_F(RunLogEscapingTest, ABrowserShowsThemAsText) {
  const std::string dom = RenderedDom(log_path_);
  if (dom.empty()) GTEST_SKIP() << "no headless Chromium (Debian package chromium)";
  // Text nodes come back escaped; a script or bold element would come back as a tag.
  EXPECT_NE(dom.find("&lt;script&gt;document.title='owned'&lt;/script&gt; &amp; &lt;b&gt;bold&lt;/b&gt;"),
            std::string::npos)
      << dom;
  EXPECT_NE(dom.find("User :R&amp;D&lt;1&gt;"), std::string::npos) << dom;
  EXPECT_EQ(dom.find("<script>"), std::string::npos) << dom;
  EXPECT_EQ(dom.find("<b>"), std::string::npos) << dom;
  EXPECT_EQ(dom.find("<title>owned"), std::string::npos) << dom;
}

}  // namespace
}  // namespace qrv::testing
