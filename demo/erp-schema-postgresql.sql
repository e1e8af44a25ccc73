-- The ERP tables of erp-schema.sql in PostgreSQL's types. One PostgreSQL
-- database serves an installation: the company tables live in one schema per
-- company database (named like the database, so that "$$ACTMA" of database
-- DEMO01 reads DEMO01.ACTMA), the system tables in the schema the session
-- finds first (public). The statements below name no schema: run them with
-- the search path set to the schema they are for.
--
-- Types (doc/postgresql.md holds the whole mapping):
--   * keys, codes, flags and dates (text in SQLite): varchar COLLATE "C", so
--     that comparisons, ORDER BY and the indexes follow the bytes' order as
--     SQLite's do, whatever the database's locale;
--   * names and other free texts: text COLLATE "C";
--   * amounts (REAL in SQLite): numeric(16,2); quantities numeric(16,3);
--     exchange rates numeric(12,6);
--   * INTEGER stays integer.
-- The database must be encoded in UTF8.

-- company: account set (first row is used)
CREATE TABLE CMSML (
  ML001 varchar COLLATE "C" NOT NULL PRIMARY KEY,
  ML002 text COLLATE "C",
  ML003 text COLLATE "C",
  COMPANY varchar COLLATE "C", CREATOR varchar COLLATE "C", USR_GROUP varchar COLLATE "C",
  CREATE_DATE varchar COLLATE "C", MODIFIER varchar COLLATE "C", MODI_DATE varchar COLLATE "C",
  FLAG integer DEFAULT 1
);

-- company: accounting years
CREATE TABLE ACTMG (
  MG001 varchar COLLATE "C" NOT NULL PRIMARY KEY,
  MG002 varchar COLLATE "C",
  COMPANY varchar COLLATE "C", CREATOR varchar COLLATE "C", USR_GROUP varchar COLLATE "C",
  CREATE_DATE varchar COLLATE "C", MODIFIER varchar COLLATE "C", MODI_DATE varchar COLLATE "C",
  FLAG integer DEFAULT 1
);

-- company: accounting periods of each year
CREATE TABLE ACTMH (
  MH001 varchar COLLATE "C" NOT NULL,
  MH002 varchar COLLATE "C" NOT NULL,
  MH003 varchar COLLATE "C",
  MH004 varchar COLLATE "C",
  COMPANY varchar COLLATE "C", CREATOR varchar COLLATE "C", USR_GROUP varchar COLLATE "C",
  CREATE_DATE varchar COLLATE "C", MODIFIER varchar COLLATE "C", MODI_DATE varchar COLLATE "C",
  FLAG integer DEFAULT 1,
  PRIMARY KEY (MH001, MH002)
);

-- company: chart of accounts
CREATE TABLE ACTMA (
  MA001 varchar COLLATE "C" NOT NULL PRIMARY KEY,
  MA002 varchar COLLATE "C",
  MA003 text COLLATE "C",
  MA008 varchar COLLATE "C",
  MA009 varchar COLLATE "C",
  MA010 varchar COLLATE "C",
  MA016 varchar COLLATE "C",
  MA018 varchar COLLATE "C",
  MA019 integer,
  MA021 varchar COLLATE "C",
  MA022 integer,
  MA023 varchar COLLATE "C",
  COMPANY varchar COLLATE "C", CREATOR varchar COLLATE "C", USR_GROUP varchar COLLATE "C",
  CREATE_DATE varchar COLLATE "C", MODIFIER varchar COLLATE "C", MODI_DATE varchar COLLATE "C",
  FLAG integer DEFAULT 1
);
CREATE INDEX ACTMA_MA002 ON ACTMA (MA002);

-- company: period balances of each account; period '00' holds the opening balance of the year
CREATE TABLE ACTMB (
  MB001 varchar COLLATE "C" NOT NULL,
  MB002 varchar COLLATE "C" NOT NULL,
  MB003 varchar COLLATE "C" NOT NULL,
  MB004 numeric(16,2),
  MB005 numeric(16,2),
  COMPANY varchar COLLATE "C", CREATOR varchar COLLATE "C", USR_GROUP varchar COLLATE "C",
  CREATE_DATE varchar COLLATE "C", MODIFIER varchar COLLATE "C", MODI_DATE varchar COLLATE "C",
  FLAG integer DEFAULT 1,
  PRIMARY KEY (MB001, MB002, MB003)
);

-- company: voucher headers
CREATE TABLE ACTTA (
  TA001 varchar COLLATE "C" NOT NULL,
  TA002 varchar COLLATE "C" NOT NULL,
  TA003 varchar COLLATE "C",
  TA004 varchar COLLATE "C",
  TA007 numeric(16,2),
  TA008 numeric(16,2),
  TA010 varchar COLLATE "C",
  TA011 varchar COLLATE "C",
  TA017 integer,
  COMPANY varchar COLLATE "C", CREATOR varchar COLLATE "C", USR_GROUP varchar COLLATE "C",
  CREATE_DATE varchar COLLATE "C", MODIFIER varchar COLLATE "C", MODI_DATE varchar COLLATE "C",
  FLAG integer DEFAULT 1,
  PRIMARY KEY (TA001, TA002)
);
CREATE INDEX ACTTA_TA003 ON ACTTA (TA003);

-- company: voucher lines
CREATE TABLE ACTTB (
  TB001 varchar COLLATE "C" NOT NULL,
  TB002 varchar COLLATE "C" NOT NULL,
  TB003 varchar COLLATE "C" NOT NULL,
  TB004 integer,
  TB005 varchar COLLATE "C",
  TB006 varchar COLLATE "C",
  TB007 numeric(16,2),
  TB010 text COLLATE "C",
  TB013 varchar COLLATE "C",
  TB014 numeric(12,6),
  TB015 numeric(16,2),
  TB019 numeric(16,3),
  COMPANY varchar COLLATE "C", CREATOR varchar COLLATE "C", USR_GROUP varchar COLLATE "C",
  CREATE_DATE varchar COLLATE "C", MODIFIER varchar COLLATE "C", MODI_DATE varchar COLLATE "C",
  FLAG integer DEFAULT 1,
  PRIMARY KEY (TB001, TB002, TB003)
);

-- company: voucher types
CREATE TABLE CMSMQ (
  MQ001 varchar COLLATE "C" NOT NULL PRIMARY KEY,
  MQ002 text COLLATE "C",
  MQ003 varchar COLLATE "C",
  COMPANY varchar COLLATE "C", CREATOR varchar COLLATE "C", USR_GROUP varchar COLLATE "C",
  CREATE_DATE varchar COLLATE "C", MODIFIER varchar COLLATE "C", MODI_DATE varchar COLLATE "C",
  FLAG integer DEFAULT 1
);

-- company: users of the company database
CREATE TABLE ADMMF (
  MF001 varchar COLLATE "C" NOT NULL PRIMARY KEY,
  MF002 text COLLATE "C",
  MF004 varchar COLLATE "C",
  COMPANY varchar COLLATE "C", CREATOR varchar COLLATE "C", USR_GROUP varchar COLLATE "C",
  CREATE_DATE varchar COLLATE "C", MODIFIER varchar COLLATE "C", MODI_DATE varchar COLLATE "C",
  FLAG integer DEFAULT 1
);

-- system: system information items of each company
CREATE TABLE CMSSY (
  SY001 varchar COLLATE "C" NOT NULL,
  SY002 varchar COLLATE "C" NOT NULL,
  SY003 text COLLATE "C",
  PRIMARY KEY (SY001, SY002)
);

-- system: framework messages, one table per language (MSG + language suffix)
CREATE TABLE MSGCHT (
  TYPE varchar COLLATE "C" NOT NULL,
  ID   varchar COLLATE "C" NOT NULL,
  MSG  text COLLATE "C",
  PRIMARY KEY (TYPE, ID)
);

-- system: per-case checking services
CREATE TABLE QRVMC (
  MC003 varchar COLLATE "C",
  MC004 varchar COLLATE "C",
  MC005 varchar COLLATE "C" NOT NULL PRIMARY KEY
);
