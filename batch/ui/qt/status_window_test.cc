// The progress window on Qt's offscreen platform, in both builds' designs:
// captions per kind, the gauge, the conversion of its texts, and screenshots
// under build/screenshots/ for a person to look at.
#include "batch/ui/qt/status_window.h"

#include <gtest/gtest.h>

#include <QDir>

#include "platform/exception.h"
#include "tests/support/installation_fixture.h"
#include "tests/support/qt/widget_test.h"

namespace qrv::ui {
namespace {

// The windows of the plug-in's two builds: the compact design with the
// language library, and the large design that converts through language
// objects.
struct Design {
  std::string name;
  ProgressWindowRules rules;
  bool large() const { return rules.size == ProgressWindowSize::kLarge; }
};
const ProgressWindowRules kSecondBuild{
    .size = ProgressWindowSize::kLarge,
    .converter = {
        .language = TextConversion::kLanguageObjects,
        .deep_conversion = false,
        .converts_button_hints = false,
        .profile_reader = {.modes_from_initial_values = false, .looks_up_alias_server_name = false}}};
const Design kDesigns[] = {{"first", {}}, {"second", kSecondBuild}};

class StatusWindowTest : public InstallationTest {
 protected:
  void SetUp() override {
    InstallationTest::SetUp();
    testing::TestApplication();
    WriteRegistry(PathValues());
  }

  // Registers the language objects (the services library; with `only`,
  // that one alone) and, when `big5_system`, a system whose code page is 950.
  void Big5Installation(bool register_objects, bool big5_system, const char* only = nullptr) {
    std::string more;
    if (big5_system) {
      more +=
          "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage]\r\n\"ACP\"="
          "\"950\"\r\n\r\n";
    }
    if (register_objects) {
      const char* build = getenv("QRV_BUILD_DIR");
      const std::string lib = std::string(build != nullptr ? build : ".") + "/lib/qrvservices.so";
      for (const char* id : {"LingoS.Class1", "LingoC.Class1"}) {
        if (only != nullptr && std::string(only) != id) continue;
        more += std::string("[HKEY_CLASSES_ROOT\\") + id + "\\InprocServer32]\r\n@=\"" + lib + "\"\r\n\r\n";
      }
    }
    WriteRegistry(PathValues(), more);
    WriteFile(srv_ + "/QuintorS.ini", "[CodePage]\r\nUICodePage=950\r\n");
    WriteFile(srv_ + "/QuintorC.ini", "[CodePage]\r\nUICodePage=950\r\n");
  }

  static void Save(QWidget& w, const std::string& name) {
    const QString dir = QString::fromStdString(testing::ScreenshotDir());
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_TRUE(w.grab().save(dir + "/" + QString::fromStdString(name) + ".png")) << name;
  }
};

TEST_F(StatusWindowTest, CaptionsByKindInBothDesigns) {
  struct Case {
    const char* kind;
    const char* file;
    const char* caption;
    const char* label;
  };
  const Case cases[] = {
      {"B", "B", "批处理进度显示", "批处理处理进度-[0001]"},
      {"R", "R", "报表作业进度显示", "报表作业处理进度-[0001]"},
      {"T", "T", "审核作业进度显示", "审核作业处理进度-[0001]"},
      {"x", "x", "x作业进度显示", "x作业处理进度-[0001]"},
      // Compared in upper case: a lower-case b is kind B.
      {"b", "b_lowercase", "批处理进度显示", "批处理处理进度-[0001]"},
  };
  for (const Design& design : kDesigns) {
    const bool second = design.large();
    for (const Case& c : cases) {
      SCOPED_TRACE(design.name + " " + c.kind);
      TfrmStatusWindow w(design.rules);
      EXPECT_FALSE(w.isVisible());
      w.Start(c.kind, "0001", 0, 10);
      EXPECT_TRUE(w.isVisible());
      EXPECT_EQ(w.windowTitle().toStdString(), c.caption);
      EXPECT_EQ(w.Label1->text().toStdString(), c.label);
      EXPECT_EQ(w.size(), second ? QSize(501, 65) : QSize(424, 55));
      EXPECT_EQ(w.Bevel1->geometry(), second ? QRect(12, 12, 478, 43) : QRect(10, 10, 405, 37));
      EXPECT_EQ(w.StatusBar->geometry(), second ? QRect(20, 26, 460, 21) : QRect(17, 22, 389, 18));
      EXPECT_EQ(w.Label1->pos(), second ? QPoint(20, 4) : QPoint(17, 3));
      EXPECT_EQ(w.Label1->font().pixelSize(), second ? 16 : 13);
      EXPECT_EQ(w.StatusBar->font().pixelSize(), second ? 16 : 13);
      EXPECT_EQ(w.StatusBar->MinValue(), 0);
      EXPECT_EQ(w.StatusBar->MaxValue(), 10);
      EXPECT_EQ(w.StatusBar->Progress(), 0);
      w.Step();
      w.Step();
      EXPECT_EQ(w.StatusBar->PercentDone(), 20);
      Save(w, "status_" + design.name + "_kind_" + c.file);
    }
  }
}

TEST_F(StatusWindowTest, RangeZeroToThreeIsFullAfterThreeSteps) {
  for (const Design& design : kDesigns) {
    TfrmStatusWindow w(design.rules);
    w.Start("B", "0042", 0, 3);
    for (int i = 0; i < 3; ++i) w.Step();
    EXPECT_EQ(w.StatusBar->Progress(), 3);
    EXPECT_EQ(w.StatusBar->PercentDone(), 100);
    Save(w, "status_" + design.name + "_full");
    // A second Start begins again at 0.
    w.Start("B", "0043", 5, 10);
    EXPECT_EQ(w.StatusBar->Progress(), 0);
    EXPECT_EQ(w.StatusBar->PercentDone(), 0);
  }
}

// Screen texts in Big5 (code page 950): both builds show the label in
// Traditional characters, the first through the language library, the second
// through the language object; the window caption is converted only on a
// system whose own code page is 950.
TEST_F(StatusWindowTest, TextsAreConvertedForBig5Screens) {
  for (bool big5_system : {false, true}) {
    Big5Installation(true, big5_system);
    for (const Design& design : kDesigns) {
      SCOPED_TRACE(design.name + (big5_system ? " on a 950 system" : ""));
      TfrmStatusWindow w(design.rules);
      w.Start("B", "0001", 0, 3);
      EXPECT_EQ(w.Label1->text().toStdString(), "批處理處理進度-[0001]");
      EXPECT_EQ(w.windowTitle().toStdString(), big5_system ? "批處理進度顯示" : "批处理进度显示");
      if (big5_system) Save(w, "status_" + design.name + "_big5");
      // Another kind: the second build switches to the client profile and
      // its object.
      TfrmStatusWindow other(design.rules);
      other.Start("Q", "0002", 0, 3);
      EXPECT_EQ(other.Label1->text().toStdString(), "Q作業處理進度-[0002]");
    }
  }
}

// Each profile kind converts through its own language object, the server's
// for the kinds B, R and T and the client's for the others, also while the
// other kind's object is held: with only one of the two registered, a window
// of the other kind cannot start.
TEST_F(StatusWindowTest, EachKindConvertsThroughItsOwnLanguageObject) {
  struct Case {
    const char* registered;
    const char* kind;
    const char* label;
    const char* other_kind;
  };
  for (const Case& c : {Case{"LingoS.Class1", "B", "批處理處理進度-[0001]", "X"},
                        Case{"LingoC.Class1", "X", "X作業處理進度-[0001]", "B"}}) {
    SCOPED_TRACE(c.registered);
    Big5Installation(true, false, c.registered);
    TfrmStatusWindow first(kSecondBuild);
    first.Start(c.kind, "0001", 0, 3);
    EXPECT_EQ(first.Label1->text().toStdString(), c.label);
    TfrmStatusWindow other(kSecondBuild);
    EXPECT_THROW(other.Start(c.other_kind, "0002", 0, 3), Exception);
  }
}

// The second build needs its language object only when texts are converted;
// when it cannot be created, Start fails.
TEST_F(StatusWindowTest, SecondBuildStartFailsWithoutItsLanguageObject) {
  Big5Installation(false, false);
  TfrmStatusWindow w(kSecondBuild);
  EXPECT_THROW(w.Start("B", "0001", 0, 3), Exception);
  TfrmStatusWindow client(kSecondBuild);
  EXPECT_THROW(client.Start("X", "0001", 0, 3), Exception);

  WriteFile(srv_ + "/QuintorS.ini", "[CodePage]\r\nUICodePage=936\r\n");
  TfrmStatusWindow plain(kSecondBuild);
  plain.Start("B", "0001", 0, 3);
  EXPECT_EQ(plain.Label1->text().toStdString(), "批处理处理进度-[0001]");
}

}  // namespace
}  // namespace qrv::ui
