#include "demo/postgresql_load.h"

#include <gtest/gtest.h>

#include "platform/exception.h"

namespace qrv {
namespace {

TEST(SplitPostgresqlConnectionTest, DatabaseUserAndPasswordGoToTheProfile) {
  struct Case {
    const char* in;
    const char* alias;
    const char* database;
    const char* user;
    const char* password;
  };
  const Case cases[] = {
      {"DRIVER={PostgreSQL Unicode};Servername=/tmp/s;Port=5432;Database=qrv;UID=erp;PWD=pw",
       "DRIVER={PostgreSQL Unicode};Servername=/tmp/s;Port=5432", "qrv", "erp", "pw"},
      // Keys without regard to case, the other spellings of user and password,
      // a password in braces holding ';' and a doubled '}'.
      {"driver=x; DATABASE=acc ;username=u;Password={a;b}}c};Fetch=10", "driver=x;Fetch=10", "acc ", "u",
       "a;b}c"},
      {"Database=qrv", "", "qrv", "", ""},
  };
  for (const Case& c : cases) {
    const PostgresqlConnection p = SplitPostgresqlConnection(c.in);
    EXPECT_EQ(p.alias_connection, c.alias) << c.in;
    EXPECT_EQ(p.database, c.database) << c.in;
    EXPECT_EQ(p.user, c.user) << c.in;
    EXPECT_EQ(p.password, c.password) << c.in;
  }
  // Put together again, braces where a value needs them.
  EXPECT_EQ(SplitPostgresqlConnection("DRIVER=x;Database=d;PWD={a;b}").Full(),
            "DRIVER=x;Database=d;PWD={a;b}");
}

TEST(SplitPostgresqlConnectionTest, MalformedStringsAreRefused) {
  for (const char* bad :
       {"DRIVER=x;Servername=h", "DRIVER=x;Database=d;PWD={open", "DRIVER=x;Database=d;junk"}) {
    EXPECT_THROW(SplitPostgresqlConnection(bad), Exception) << bad;
  }
}

}  // namespace
}  // namespace qrv
