// Test-only: the small ledgers that the export tests share. Never for
// production code.
#ifndef QRV_TESTS_GOLDEN_LEDGER_H_
#define QRV_TESTS_GOLDEN_LEDGER_H_

namespace qrv::testing {

// The smallest ledger an export runs through: one account with an opening
// balance, one period, no vouchers. For tests of the run around the export
// (host, messages), not of the files' contents.
inline constexpr char kMinimalLedger[] = R"SQL(
INSERT INTO CMSML (ML001,ML002,ML003) VALUES ('C1','测试帐套','测试单位');
INSERT INTO ACTMG (MG001,MG002) VALUES ('2003','20030101');
INSERT INTO ACTMH (MH001,MH002,MH003,MH004) VALUES ('2003','01','20030101','20030131');
INSERT INTO ACTMA (MA001,MA002,MA003,MA008,MA010,MA016,MA018,MA019,MA021,MA022,MA023) VALUES
 ('1001','01','现金','2','Y','Y','RMB',1,'',1,'Y');
INSERT INTO ACTMB (MB001,MB002,MB003,MB004,MB005) VALUES ('1001','2003','00',10,0);
)SQL";

// The fixture ledger. Each row is there for an edge case:
//  - 1003 is a top-level kind-4 account: no label; 100301 below it keeps its own code;
//  - 500101 skips level 2 (name "-直接材料") and is not a direct sub-account of 5001;
//  - 6001 starts with 6 (category carried over), has a quote in its name and no direction;
//  - 2001 is a summary with MA010 'N': no balance row of its own;
//  - voucher T1-0002 has an invalid date, a lone line feed, an unknown account and direction 0;
//  - R1 vouchers are class 92 and P1 class 93 (class change with totals), X1 has no class;
//  - T1-0003 is not released (TA010 'N');
//  - periods 12 and 13 of 2002 hold other balances (read by the second build
//    as opening balances), and period 12 of 2003 is there to be ignored.
inline constexpr char kLedger[] = R"SQL(
INSERT INTO CMSML (ML001,ML002,ML003) VALUES ('C1','测试帐套','测试单位');
INSERT INTO ACTMG (MG001,MG002) VALUES ('2003','20030101');
INSERT INTO ACTMH (MH001,MH002,MH003,MH004) VALUES ('2003','01','20030101','20030131');
INSERT INTO ACTMH (MH001,MH002,MH003,MH004) VALUES ('2003','02','20030201','20030228');
INSERT INTO ACTMH (MH001,MH002,MH003,MH004) VALUES ('2003','X1','2003','20031231');
INSERT INTO ACTMA (MA001,MA002,MA003,MA008,MA010,MA016,MA018,MA019,MA021,MA022,MA023) VALUES
 ('1001','01','现金','2','Y','Y','RMB',1,'',1,'Y'),
 ('1002','02','银行存款','1','Y','Y','',1,'',1,'Y'),
 ('100201','0201','工行','1','Y','Y','',1,'',2,'Y'),
 ('10020103','020101','活期','2','','','USD',1,'',3,'Y'),
 ('1003','03','备查','4','','','',1,'',1,'N'),
 ('100301','0301','备查明细','2','','','',1,'',2,'N'),
 ('2001','04','短期借款','1','N','Y','',-1,'',1,'N'),
 ('200101','0401','甲银行','3','','','',-1,'',2,'N'),
 ('6001','05','其他"收入','2','','','',NULL,'',1,'N'),
 ('5001','06','生产成本','1','Y','Y','',1,'件',1,'N'),
 ('500101','060101','直接材料','2','','','',1,'吨',3,'N');
INSERT INTO ACTMB (MB001,MB002,MB003,MB004,MB005) VALUES
 ('1001','2003','00',1000.5,0), ('1001','2003','01',99,0),
 ('10020103','2003','00',200,1700), ('200101','2003','00',200,1700.25),
 ('6001','2003','00',10,0), ('500101','2003','00',500,NULL),
 ('1001','2002','12',800,0), ('1001','2002','13',850,0), ('10020103','2002','12',100,1000),
 ('200101','2002','13',0,900), ('500101','2002','12',300.5,NULL), ('1001','2003','12',7,0);
INSERT INTO CMSMQ (MQ001,MQ002,MQ003) VALUES ('T1','转账','91'),('R1','收款','92'),('P1','付款','93');
INSERT INTO ACTTA (TA001,TA002,TA003,TA004,TA007,TA008,TA010,TA011,TA017) VALUES
 ('T1','0001','20030105',NULL,100,100,'Y','Y',2),
 ('T1','0002','20030230',NULL,50,50,'Y','Y',0),
 ('T1','0003','20030110',NULL,5,5,'N','Y',0),
 ('R1','0001','20030115','1001',300,300,'Y','Y',1),
 ('R1','0002','20030116','10020103',40,40,'Y','Y',0),
 ('P1','0001','20030120','1001',70,70,'Y','Y',3),
 ('X1','0001','20030121','1001',9,9,'Y','Y',0);
INSERT INTO ACTTB (TB001,TB002,TB003,TB004,TB005,TB007,TB010,TB013,TB014,TB015,TB019) VALUES
 ('T1','0001','1',1,'500101',100,'领料"A"'||char(9)||'B'||char(13)||char(10),'RMB',1,0,2.5),
 ('T1','0001','2',-1,'1001',100,'  付现金  ','RMB',1,NULL,NULL),
 ('T1','0002','1',1,'1003',50,'第一行'||char(10)||'第二行','RMB',1,0,0),
 ('T1','0002','2',0,'9999',50,'方向0','RMB',1,0,0),
 ('T1','0003','1',1,'1001',5,'不导出','RMB',1,0,0),
 ('R1','0001','1',-1,'6001',100,'收入一','RMB',1,0,0),
 ('R1','0001','2',-1,'6001',200,'收入二','RMB',1,0,0),
 ('R1','0002','1',-1,'200101',40,'外币','USD',7.5,5.3333,0),
 ('P1','0001','1',1,'500101',70,'付款',NULL,NULL,0,3),
 ('X1','0001','1',1,'1001',9,'x','RMB',1,0,0);
)SQL";

}  // namespace qrv::testing

#endif  // QRV_TESTS_GOLDEN_LEDGER_H_
