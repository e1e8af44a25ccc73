// The label map when account codes and structured keys disagree: a
// sub-account whose code does not extend its parent's code, stored before
// its parent.
#include <gtest/gtest.h>

#include "tests/support/e2e_installation.h"

namespace qrv::testing {
namespace {

TEST(AccountTreeTest, SubAccountCodeThatDoesNotExtendItsParent) {
  E2EInstallation inst;
  inst.ExecCompany(R"SQL(
INSERT INTO CMSML (ML001,ML002,ML003) VALUES ('C1','S','U');
INSERT INTO ACTMG (MG001,MG002) VALUES ('2003','20030101');
INSERT INTO ACTMA (MA001,MA002,MA003,MA008,MA019,MA022) VALUES
 ('7702','0402','乙','2',1,2),
 ('2001','04','甲','1',1,1),
 ('200101','0401','丙','2',1,2);
)SQL");
  RunOutcome outcome = inst.Run(inst.ExportParams("2003", "N"));
  ASSERT_FALSE(outcome.raised) << outcome.error;
  // Rows of account 2001 come in table order: (2001, 7702) first, when 2001
  // has no label yet, so 7702 is labelled from its own code; then 2001
  // itself, then 200101 below it.
  EXPECT_EQ(ReadFile(inst.OutputDir() + "KM.TXT"),
            Gbk("\"2001\"\t\"甲\"\t1\t\"\"\t\"\"\t\"负债\"\t\"一般科目\"\r\n"
                "\"2001-01\"\t\"甲-丙\"\t1\t\"\"\t\"\"\t\"负债\"\t\"一般科目\"\r\n"
                "\"7702-\"\t\"甲-乙\"\t1\t\"\"\t\"\"\t\"负债\"\t\"一般科目\"\r\n"
                "\x1a\r\n"));
}

}  // namespace
}  // namespace qrv::testing
