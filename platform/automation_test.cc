#include "platform/automation.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "gtest/gtest.h"
#include "platform/os.h"
#include "platform/shared_library.h"
#include "tests/support/registry_file.h"
#include "tests/support/temp_dir.h"

namespace qrv {
namespace {

// The services library of this build serves as the real automation server.
std::string ServicesLibrary() {
  const char* build = std::getenv("QRV_BUILD_DIR");
  return std::string(build != nullptr ? build : ".") + "/lib/qrvservices.so";
}

// A temporary directory with a registry file that QRV_REGISTRY points at.
class AutomationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FileExists(ServicesLibrary())) << ServicesLibrary() << " not built (set QRV_BUILD_DIR)";
  }
  // Registers each (identifier, library) pair; a null library writes the key without a value.
  void Register(std::initializer_list<std::pair<const char*, const char*>> classes) {
    std::string keys;
    for (const auto& [id, lib] : classes) keys += testing::ClassRegistration(id, lib != nullptr ? lib : "");
    registry_.Write(keys);
  }
  // The message of the AutomationError that creating `id` raises.
  static std::string CreateError(const std::string& id) {
    try {
      CreateOleObject(id);
    } catch (const AutomationError& e) {
      EXPECT_STREQ(e.ClassName(), "EOleSysError");
      return e.Message();
    }
    ADD_FAILURE() << "creating " << id << " did not raise";
    return "";
  }
  // Whether the dynamic loader still holds the library.
  static bool StillLoaded(const std::string& path) {
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h != nullptr) dlclose(h);
    return h != nullptr;
  }
  testing::TempDir temp_{"qrv-automation-"};
  std::string dir_ = temp_.Path();
  testing::ScopedRegistry registry_{dir_ + "/registry.reg"};
};

TEST_F(AutomationTest, CreatesAndCallsAnObjectByMethodNameInAnyCase) {
  Register({{"TallyS.Class1", ServicesLibrary().c_str()}});
  OleObject tally = CreateOleObject("TallyS.Class1");
  ASSERT_FALSE(tally.Empty());
  // The method is found whatever the case of its name; it then checks its arguments.
  for (const char* name : {"GetSysInfo", "getsysinfo", "GETSYSINFO"}) {
    try {
      tally.Call(name, {});
      ADD_FAILURE() << name << " without arguments did not raise";
    } catch (const Exception& e) {
      EXPECT_NE(e.Message().find("takes one argument"), std::string::npos) << name << ": " << e.Message();
    }
  }
  try {
    tally.Call("NoSuchMethod", {Variant(1)});
    ADD_FAILURE() << "unknown method did not raise";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Method 'NoSuchMethod' not supported by TallyS.Class1");
  }
}

TEST_F(AutomationTest, CreationFailuresNameTheIdentifierAndTheReason) {
  const std::string missing = dir_ + "/missing.so";
  const std::string not_a_library = dir_ + "/registry.reg";
  // A library without the factory: the C math library of this process.
  Dl_info math{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(static_cast<double (*)(double)>(&::cos)), &math), 0);
  Register({{"NoLib.Class1", nullptr},
            {"Missing.Class1", missing.c_str()},
            {"Garbage.Class1", not_a_library.c_str()},
            {"NoFactory.Class1", math.dli_fname},
            {"Stranger.Class1", ServicesLibrary().c_str()}});

  struct Case {
    const char* id;
    std::vector<std::string> parts;
  };
  const Case cases[] = {
      {"Unknown.Class1",
       {"'Unknown.Class1'", "not registered", "HKEY_CLASSES_ROOT\\Unknown.Class1\\InprocServer32"}},
      {"NoLib.Class1", {"'NoLib.Class1'", "names no library"}},
      {"Missing.Class1", {"'Missing.Class1'", "cannot be loaded", missing, "No such file"}},
      {"Garbage.Class1", {"'Garbage.Class1'", "cannot be loaded", not_a_library}},
      {"NoFactory.Class1", {"'NoFactory.Class1'", "does not export QrvCreateObject"}},
      {"Stranger.Class1", {"'Stranger.Class1'", "does not serve", ServicesLibrary()}},
      {"", {"invalid class identifier"}},
      {"TallyS.Class1\\..\\Other", {"invalid class identifier"}},
  };
  for (const Case& c : cases) {
    const std::string message = CreateError(c.id);
    for (const std::string& part : c.parts) {
      EXPECT_NE(message.find(part), std::string::npos) << c.id << ": \"" << message << "\" lacks " << part;
    }
  }
}

TEST_F(AutomationTest, MissingRegistryFileIsAMissingRegistration) {
  setenv("QRV_REGISTRY", (dir_ + "/no-such.reg").c_str(), 1);
  EXPECT_NE(CreateError("TallyS.Class1").find("not registered"), std::string::npos);
}

TEST_F(AutomationTest, RelativeLibraryPathCountsFromTheRegistryFile) {
  ASSERT_TRUE(ForceDirectories(dir_ + "/bin"));
  ASSERT_EQ(symlink(ServicesLibrary().c_str(), (dir_ + "/bin/services.so").c_str()), 0);
  Register({{"CheckerS.Class1", "bin/services.so"}, {"TxnHub.TxnManager", "bin\\services.so"}});
  EXPECT_FALSE(CreateOleObject("CheckerS.Class1").Empty());
  // A registration exported on Windows, with backslashes, works as it is.
  EXPECT_FALSE(CreateOleObject("TxnHub.TxnManager").Empty());
}

TEST_F(AutomationTest, LibraryStaysLoadedUntilItsLastObjectIsReleased) {
  // A copy of the library under a name of its own, so that no other test's
  // object keeps it loaded.
  const std::string lib = dir_ + "/own.so";
  ASSERT_EQ(std::system(("cp '" + ServicesLibrary() + "' '" + lib + "'").c_str()), 0);
  Register({{"CheckerS.Class1", lib.c_str()}, {"TxnHub.TxnManager", lib.c_str()}});
  ASSERT_FALSE(StillLoaded(lib));

  OleObject checker = CreateOleObject("CheckerS.Class1");
  OleObject txn = CreateOleObject("TxnHub.TxnManager");
  OleObject copy = checker;
  EXPECT_TRUE(StillLoaded(lib));

  checker.Clear();
  EXPECT_TRUE(checker.Empty());
  EXPECT_THROW(checker.Call("Anything"), AutomationError);
  // Assigning over the last holder of one object deletes it while the other keeps the library.
  copy = txn;
  txn.Clear();
  EXPECT_TRUE(StillLoaded(lib));
  // Regression: an exception raised by the service must stay usable after the
  // handler releases the last object, which unloads the library.
  try {
    copy.Call("Commit");
    ADD_FAILURE() << "method of an object without methods did not raise";
  } catch (const Exception& e) {
    copy = OleObject();
    EXPECT_FALSE(StillLoaded(lib));
    EXPECT_EQ(e.Message(), "Method 'Commit' not supported by TxnHub.TxnManager");
    EXPECT_STREQ(e.ClassName(), "EOleSysError");
    EXPECT_NE(dynamic_cast<const AutomationError*>(&e), nullptr);
  }
}

TEST(SharedLibrary, LoadSymbolUnload) {
  SharedLibrary lib;
  EXPECT_FALSE(lib.Load("/nonexistent/lib.so"));
  EXPECT_FALSE(lib.Loaded());
  EXPECT_NE(lib.Error().find("/nonexistent/lib.so"), std::string::npos) << lib.Error();
  EXPECT_EQ(lib.Symbol("x"), nullptr);

  std::string error;
  ASSERT_TRUE(lib.Load(ServicesLibrary(), &error)) << error;
  EXPECT_NE(lib.Symbol(kAutomationFactorySymbol), nullptr);
  EXPECT_EQ(lib.Symbol("NoSuchSymbol"), nullptr);
  EXPECT_NE(lib.Error().find("undefined symbol"), std::string::npos) << lib.Error();

  SharedLibrary moved = std::move(lib);
  EXPECT_FALSE(lib.Loaded());
  EXPECT_TRUE(moved.Loaded());
  moved.Unload();
  EXPECT_FALSE(moved.Loaded());
}

// A library loaded for the life of the process stays mapped after Unload; one
// loaded until unloading goes. The test library is a small one that nothing
// else in this program loads.
TEST(SharedLibrary, ProcessLifetimeKeepsTheLibraryMapped) {
  const char* build = std::getenv("QRV_BUILD_DIR");
  const std::string path = std::string(build != nullptr ? build : ".") + "/lib/BrokenVerezevuzi.so";
  auto mapped = [&] {
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h != nullptr) dlclose(h);
    return h != nullptr;
  };
  SharedLibrary lib;
  std::string error;
  ASSERT_TRUE(lib.Load(path, &error)) << error;
  EXPECT_TRUE(mapped());
  lib.Unload();
  EXPECT_FALSE(mapped());

  ASSERT_TRUE(lib.Load(path, &error, SharedLibrary::Lifetime::kProcess)) << error;
  lib.Unload();
  EXPECT_TRUE(mapped());
}

}  // namespace
}  // namespace qrv
