#include "codepage/translator.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace qrv {
namespace {

// Whether the dynamic loader still holds the library (RTLD_NOLOAD loads nothing).
bool StillLoaded(const char* name) {
  void* h = dlopen(name, RTLD_NOW | RTLD_NOLOAD);
  if (h != nullptr) dlclose(h);
  return h != nullptr;
}

TEST(TranslatorTest, ConvertsBothWaysThroughTheRealLibrary) {
  TTranslator t;
  ASSERT_TRUE(t.Loaded());
  struct Case {
    const char* simplified;
    const char* traditional;
  };
  for (const Case& c : {Case{"记", "記"}, Case{"资产", "資產"}, Case{"所有者权益", "所有者權益"},
                        Case{"期间损益", "期間損益"}, Case{"会计年度", "會計年度"}, Case{"", ""},
                        Case{"ABC 123", "ABC 123"}}) {
    EXPECT_EQ(t.TranslateToBig5(c.simplified), c.traditional) << c.simplified;
    EXPECT_EQ(t.TranslateToGB(c.traditional), c.simplified) << c.traditional;
    // Text already in the target script comes back unchanged.
    EXPECT_EQ(t.TranslateToBig5(c.traditional), c.traditional) << c.traditional;
    EXPECT_EQ(t.TranslateToGB(c.simplified), c.simplified) << c.simplified;
  }
}

TEST(TranslatorTest, LoadingTwiceLoadsOnceAndFreeReleases) {
  TTranslator t;
  // This takes a reference of the test's own. It is closed again before FreeLanguageLibrary, so
  // the release drops the last reference and StillLoaded can see that the library is gone.
  void* first = dlopen(kLanguageLibraryName, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(first, nullptr);
  t.LoadLanguageLibrary();
  EXPECT_EQ(t.TranslateToBig5("帐套"), "帳套");
  dlclose(first);
  t.FreeLanguageLibrary();
  EXPECT_FALSE(t.Loaded());
  EXPECT_FALSE(StillLoaded(kLanguageLibraryName));
  // Unbound entry points give the source unchanged.
  EXPECT_EQ(t.TranslateToBig5("帐套"), "帐套");
  // A second load after the release binds the entry points anew.
  t.LoadLanguageLibrary();
  EXPECT_EQ(t.TranslateToBig5("帐套"), "帳套");
}

TEST(TranslatorTest, MissingLibraryNamesTheFileLookedFor) {
  try {
    TTranslator t("NoSuchVerezevuzi.so");
    FAIL() << "constructed";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Load Library NoSuchVerezevuzi.so Error!");
  }
  // The name the system looks for is the one in the message.
  EXPECT_EQ(std::string("Load Library ") + kLanguageLibraryName + " Error!",
            "Load Library Verezevuzi.so Error!");
}

TEST(TranslatorTest, MissingEntryPointReleasesTheLibrary) {
  try {
    TTranslator t("BrokenVerezevuzi.so");
    FAIL() << "constructed";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Get Library Procedure Address Error!");
  }
  EXPECT_FALSE(StillLoaded("BrokenVerezevuzi.so"));
}

}  // namespace
}  // namespace qrv
