// The services library as the batch framework meets it: loaded through the
// automation layer by class identifier, reading a real installation (registry
// file, server profile, SQLite system database made from the ERP schema).
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "gtest/gtest.h"
#include "platform/automation.h"
#include "platform/os.h"
#include "tests/support/files.h"
#include "tests/support/registry_file.h"
#include "tests/support/temp_dir.h"

namespace qrv {
namespace {

using testing::ReadFile;
using testing::WriteFile;

std::string ServicesLibrary() { return testing::BuildFile("lib/qrvservices.so"); }

void Exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  ASSERT_EQ(rc, SQLITE_OK) << (error ? error : "") << "\n" << sql;
}

// One installation in a temporary directory: registry file (server path,
// alias, service registrations), QuintorS.ini and system.db.
class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FileExists(ServicesLibrary())) << ServicesLibrary() << " not built (set QRV_BUILD_DIR)";
    const char* schema = std::getenv("QRV_SCHEMA");
    ASSERT_NE(schema, nullptr) << "QRV_SCHEMA (the ERP schema file) is not set";
    temp_ = std::make_unique<testing::TempDir>("qrv-services-");
    dir_ = temp_->Path();
    registry_ = std::make_unique<testing::ScopedRegistry>(dir_ + "/registry.reg");

    WriteRegistry(/*with_server_path=*/true);
    WriteFile(dir_ + "/QuintorS.ini",
              "[DBE Setting]\r\nMainAlias=QRVTEST\r\nMainUserName=sa\r\nMainDBType=SQLITE\r\n");

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ + "/system.db").c_str(), &db), SQLITE_OK);
    Exec(db, ReadFile(schema));
    // Stored out of name order; one value null; another company's rows; a
    // company identifier with a quote, which must be bound, not pasted.
    Exec(db,
         "INSERT INTO CMSSY (SY001, SY002, SY003) VALUES "
         "('C01', 'SYS015', '2024'), ('C01', 'SYS001', '会计期间'), ('C01', 'SYS007', NULL), "
         "('C02', 'SYS001', 'other'), ('O''Brien', 'SYS001', 'quoted');");
    sqlite3_close(db);
  }
  void TearDown() override {
    registry_.reset();
    temp_.reset();
  }

  void WriteRegistry(bool with_server_path, const std::string& db_path = "") {
    const std::string lib = ServicesLibrary();
    std::string reg;
    if (with_server_path) {
      reg += "[HKEY_LOCAL_MACHINE\\Software\\QRV\\Quintor]\r\n\"ServerPath\"=\"" + dir_ + "\"\r\n\r\n";
    }
    reg += "[HKEY_LOCAL_MACHINE\\Software\\QRV\\Aliases\\QRVTEST]\r\n\"DRIVER\"=\"SQLITE\"\r\n\"PATH\"=\"" +
           (db_path.empty() ? dir_ + "/system.db" : db_path) + "\"\r\n\r\n";
    for (const char* id :
         {"TallyS.Class1", "VarKeepS.Class1", "CheckerS.Class1", "TxnHub.TxnManager", "Nobody.Class1"}) {
      reg += testing::ClassRegistration(id, lib);
    }
    registry_->Write(reg);
  }

  // The message of the exception GetSysInfo raises.
  static std::string SysInfoError(const std::string& company) {
    try {
      CreateOleObject("TallyS.Class1").Call("GetSysInfo", {Variant(company)});
    } catch (const Exception& e) {
      return e.Message();
    }
    ADD_FAILURE() << "GetSysInfo did not raise";
    return "";
  }

  std::unique_ptr<testing::TempDir> temp_;
  std::unique_ptr<testing::ScopedRegistry> registry_;
  std::string dir_;
};

// The tally service and the variable manager give the same answer.
TEST_F(ServicesTest, GetSysInfoReturnsNamesAndValuesOfTheCompanyInNameOrder) {
  for (const char* method : {"TallyS.Class1:GetSysInfo", "VarKeepS.Class1:getsysinfo"}) {
    const std::string call = method;
    OleObject service = CreateOleObject(call.substr(0, call.find(':')));
    Variant info = service.Call(call.substr(call.find(':') + 1), {Variant("C01")});
    ASSERT_TRUE(info.IsArray()) << method;
    ASSERT_EQ(info.DimCount(), 2);
    EXPECT_EQ(info.LowBound(1), 0);
    EXPECT_EQ(info.HighBound(1), 1);
    EXPECT_EQ(info.LowBound(2), 0);
    ASSERT_EQ(info.HighBound(2), 2);
    const char* names[] = {"SYS001", "SYS007", "SYS015"};
    const char* values[] = {"会计期间", "", "2024"};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(info.At(0, i).AsString(), names[i]) << i;
      EXPECT_EQ(info.At(1, i).AsString(), values[i]) << i;
    }
  }
}

TEST_F(ServicesTest, CompanyIdentifierIsBoundAsAValue) {
  OleObject tally = CreateOleObject("tallys.class1");  // identifiers match in any case
  Variant info = tally.Call("GetSysInfo", {Variant("O'Brien")});
  ASSERT_TRUE(info.IsArray());
  ASSERT_EQ(info.HighBound(2), 0);
  EXPECT_EQ(info.At(1, 0).AsString(), "quoted");
  // A text that would widen a pasted condition finds nothing.
  EXPECT_TRUE(tally.Call("GetSysInfo", {Variant("x' OR '1'='1")}).IsEmpty());
}

TEST_F(ServicesTest, CompanyWithoutRowsGivesEmpty) {
  OleObject tally = CreateOleObject("TallyS.Class1");
  EXPECT_TRUE(tally.Call("GetSysInfo", {Variant("C99")}).IsEmpty());
  EXPECT_TRUE(tally.Call("GetSysInfo", {Variant("")}).IsEmpty());
}

TEST_F(ServicesTest, GetSysInfoFailuresNameTheCause) {
  // No server path registered: the profile cannot be read.
  WriteRegistry(/*with_server_path=*/false);
  std::string message = SysInfoError("C01");
  EXPECT_NE(message.find("company 'C01'"), std::string::npos) << message;
  EXPECT_NE(message.find("server profile cannot be read"), std::string::npos) << message;

  // The alias names a file that is not a database.
  WriteRegistry(/*with_server_path=*/true, dir_ + "/QuintorS.ini");
  message = SysInfoError("C01");
  EXPECT_NE(message.find("QRVTEST"), std::string::npos) << message;

  // The database lacks the table.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ + "/empty.db").c_str(), &db), SQLITE_OK);
  sqlite3_close(db);
  WriteRegistry(/*with_server_path=*/true, dir_ + "/empty.db");
  message = SysInfoError("C01");
  EXPECT_NE(message.find("QRVTEST"), std::string::npos) << message;
  EXPECT_NE(message.find("CMSSY"), std::string::npos) << message;
}

TEST_F(ServicesTest, GetSysInfoTakesExactlyOneArgument) {
  OleObject tally = CreateOleObject("TallyS.Class1");
  EXPECT_THROW(tally.Call("GetSysInfo", {}), Exception);
  EXPECT_THROW(tally.Call("GetSysInfo", {Variant("C01"), Variant("C02")}), Exception);
}

TEST_F(ServicesTest, CheckerAndTransactionManagerAreCreatableWithoutMethods) {
  for (const char* id : {"CheckerS.Class1", "TxnHub.TxnManager"}) {
    OleObject object = CreateOleObject(id);
    ASSERT_FALSE(object.Empty()) << id;
    try {
      object.Call("GetSysInfo", {Variant("C01")});
      ADD_FAILURE() << id << " answered GetSysInfo";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Method 'GetSysInfo' not supported by " + std::string(id));
    }
  }
  // The library refuses an identifier it does not serve.
  EXPECT_THROW(CreateOleObject("Nobody.Class1"), AutomationError);
}

TEST(ServicesLibrary, ExportsOnlyTheFactory) {
  ASSERT_TRUE(FileExists(ServicesLibrary())) << ServicesLibrary();
  EXPECT_EQ(testing::ExportedSymbols(ServicesLibrary()), std::set<std::string>{"T QrvCreateObject"});
}

}  // namespace
}  // namespace qrv
