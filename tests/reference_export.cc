// Test-only, never for production: see reference_export.h. Written for
// clarity, not speed: every step is the plain, literal one.
#include "tests/reference_export.h"

#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>

#include "platform/codepage.h"
#include "platform/float_format.h"
#include "platform/string_list.h"
#include "util/conditions.h"
#include "util/lib_strs.h"

namespace qrv::testing {

namespace {

// The statements in their SQLite form: the table prefix removed, LENGTH for
// LEN. The account tree is the plain self-join; B.ROWID fixes the order of
// one account's rows to the table order that self-join scans.
const char kCompanySql[] = "SELECT ML002,ML003 FROM CMSML CMSML ";
// The aggregate without GROUP BY yields exactly one row, even on an empty table, where the maximum
// is null.
const char kMaxLevelSql[] = "SELECT MAX(MA022) MA022  FROM ACTMA ACTMA ";
const char kYearStartSql[] = " SELECT MG002 FROM ACTMG ACTMG WHERE MG001= ? ";
const char kCurrentPeriodSql[] = " SELECT MH003 FROM ACTMH ACTMH WHERE MH001= ? AND MH002=? ";
// There is no ORDER BY, so period lines come in the order SQLite returns the rows.
const char kPeriodsSql[] = " SELECT MH001,MH002,MH003,MH004 FROM ACTMH ACTMH WHERE MH001= ? ";
// For each account A not of kind '4', B is every account whose key begins with A's key and is
// either exactly two bytes longer (a child) or of equal length (A itself, or another account
// sharing its key). DISTINCT removes repeated pairs.
const char kTreeSql[] =
    "SELECT DISTINCT A.MA001 AMA001,B.MA001 BMA001,B.MA022 BMA022  FROM ACTMA AS A  LEFT JOIN ACTMA AS B ON "
    "A.MA002=SUBSTRING(B.MA002,1,LENGTH(A.MA002))  AND ((LENGTH(B.MA002)-LENGTH(A.MA002)=2) or "
    "(LENGTH(B.MA002)-LENGTH(A.MA002)=0))  WHERE A.MA008<>'4'  ORDER BY A.MA001,B.ROWID ";
// A null level drops out here because NULL>=1 is not true, so every row Accounts sees has a level
// of at least 1.
const char kAccountSql[] =
    "SELECT MA001,MA002,MA003,MA019,MA022,MA018,MA021,MA023,MA009  FROM ACTMA ACTMA WHERE MA022>=1 ORDER BY "
    "MA002,MA001";
// The first half sums, for each summary account (kind '1' with both flags 'Y'), the balances of
// the kind '2' and '3' accounts whose key begins with its key. The second half gives each kind '2'
// or '3' account its own sums. The four parameters are year and period for each half.
const char kBalanceSql[] =
    "SELECT A.MA001 MA001,SUM(MB004) MB004,SUM(MB005) MB005  FROM ACTMA A "
    " LEFT JOIN ACTMA B ON SUBSTRING(B.MA002,1,LENGTH(A.MA002))=A.MA002"
    " LEFT JOIN ACTMB AS ACTMB ON MB001=B.MA001 AND MB002=? AND MB003=? "
    " WHERE A.MA008='1' AND (B.MA008='2' OR B.MA008='3') "
    " AND A.MA016='Y' AND A.MA010='Y'  "
    "GROUP BY A.MA001  UNION "
    "SELECT MA001 ,SUM(MB004) MB004,SUM(MB005) MB005  FROM ACTMA ACTMA "
    " LEFT JOIN ACTMB AS ACTMB ON MB001=MA001 AND MB002=? AND MB003=? "
    " WHERE (MA008='2' OR MA008='3') "
    "  GROUP BY MA001 ORDER BY MA001";
const char kDirectionSql[] = "SELECT MA001,MA002,MA003,MA019  FROM ACTMA ACTMA  WHERE MA001=? ";
// Left joins keep a voucher without lines or of an unknown type as a row, with nulls in the ACTTB
// or CMSMQ columns.
const char kVoucherSelect[] =
    "SELECT "
    "MQ003,TB005,TB004,TB007,TA001,TA002,TA007,TA004,TA003,TA008,TA017,TB010,TB019,TB015,TB006,TB013,TB014 "
    "FROM ACTTA ACTTA LEFT JOIN ACTTB ACTTB ON TA001=TB001 AND TA002=TB002 LEFT JOIN CMSMQ CMSMQ ON "
    "TA001=MQ001 ";
const char kVoucherWhere[] = "WHERE TA010='Y' AND TA011='Y' ";
// This order keeps one voucher's lines together, which the change test on TA001/TA002 in Vouchers
// relies on.
const char kVoucherOrder[] = "ORDER BY MQ003,TA003,TB001,TB002,TB003 ";

// Appended after the last line of each file.
const char kEndMark[] = "\x1a";
// Stands in a class 92/93 header line for the totals, which are known only after the voucher's
// last line.
const char kPlaceholder[] = "\x14";

// One result row, read by column name the way the writers read fields.
class Row {
 public:
  // Does not own the statement; a Row is valid only inside the Query callback it is passed to.
  explicit Row(sqlite3_stmt* st) : st_(st) {}
  // Scans the result columns on every call and throws for an unknown name rather than returning a
  // bad index.
  int Col(const std::string& name) const {
    for (int i = 0; i < sqlite3_column_count(st_); ++i) {
      if (SameText(sqlite3_column_name(st_, i), name)) return i;
    }
    throw std::runtime_error("no column " + name);
  }
  bool IsNull(const std::string& name) const { return sqlite3_column_type(st_, Col(name)) == SQLITE_NULL; }
  // Text columns as stored, integers in decimal, other numbers in the general
  // number format, null as empty text.
  std::string Text(const std::string& name) const {
    int i = Col(name);
    switch (sqlite3_column_type(st_, i)) {
      case SQLITE_NULL:
        return "";
      case SQLITE_INTEGER:
        return std::to_string(sqlite3_column_int64(st_, i));
      case SQLITE_FLOAT:
        return FloatToStr(sqlite3_column_double(st_, i));
      // Text and blob columns; the length comes from sqlite3_column_bytes, so embedded NUL bytes
      // are kept.
      default:
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(st_, i)),
                           static_cast<size_t>(sqlite3_column_bytes(st_, i)));
    }
  }
  // SQLite converts a null to 0 here (and to 0.0 in Float), so callers that must tell null apart
  // use IsNull first.
  int64_t Int(const std::string& name) const { return sqlite3_column_int64(st_, Col(name)); }
  double Float(const std::string& name) const { return sqlite3_column_double(st_, Col(name)); }

 private:
  sqlite3_stmt* st_;
};

class Db {
 public:
  explicit Db(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      std::string m = db_ ? sqlite3_errmsg(db_) : "out of memory";
      // db_ may be null on an out-of-memory failure, and sqlite3_close accepts a null handle.
      sqlite3_close(db_);
      throw std::runtime_error("cannot open " + path + ": " + m);
    }
  }
  ~Db() { sqlite3_close(db_); }
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  // Runs sql with the text parameters bound in order and collects the rows
  // through fn(Row).
  template <typename Fn>
  void Query(const std::string& sql, const std::vector<std::string>& params, Fn fn) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      throw std::runtime_error(std::string("prepare failed: ") + sqlite3_errmsg(db_) + "\n" + sql);
    }
    for (size_t i = 0; i < params.size(); ++i) {
      // SQLITE_TRANSIENT makes SQLite copy each value, so the caller's strings need not outlive
      // the statement.
      sqlite3_bind_text(st, static_cast<int>(i + 1), params[i].data(), static_cast<int>(params[i].size()),
                        SQLITE_TRANSIENT);
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) fn(Row(st));
    // Read before finalize, so the message is the one left by the last step.
    std::string err = sqlite3_errmsg(db_);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) throw std::runtime_error("step failed: " + err + "\n" + sql);
  }

 private:
  sqlite3* db_ = nullptr;
};

// Texts are 8-bit in code page 936: lengths and positions are those of the
// GBK bytes. A double-byte character cut by a position stays whole on the side
// of its first byte.
struct GbkText {
  std::string bytes;
  std::vector<size_t> starts;  // byte position of each character, then the size
  explicit GbkText(const std::string& utf8) {
    std::string bad;
    // Throws when a character has no code page 936 form, naming the text that could not be
    // encoded.
    if (!CodePageEncoder::For("936").Encode(utf8, bytes, &bad)) throw std::runtime_error("not GBK: " + bad);
    for (size_t i = 0; i < bytes.size();) {
      starts.push_back(i);
      const unsigned char c = static_cast<unsigned char>(bytes[i]);
      // A byte above 0x80 opens a two-byte character unless it is the last byte, which then counts
      // alone.
      i += c > 0x80 && i + 1 < bytes.size() ? 2 : 1;
    }
    starts.push_back(bytes.size());
  }
  // The characters whose first byte lies at 0-based positions from..to-1, as UTF-8.
  std::string Part(size_t from, size_t to) const {
    size_t b = bytes.size(), e = bytes.size();
    // Walking backwards leaves b at the first character start at or after from, and e at the first
    // at or after to. Example: "10科目" has starts 0,1,2,4,6; Part(4, npos) gives "目", while Part(3,
    // npos) also gives "目" because 科 starts at 2 and stays on the left.
    for (size_t k = starts.size(); k-- > 0;) {
      if (starts[k] >= from) b = starts[k];
      if (starts[k] >= to) e = starts[k];
    }
    return b < e ? CodePageEncoder::For("936").Decode(bytes.substr(b, e - b)) : std::string();
  }
};

// Characters 5 to 8 of a text (fewer when it is shorter).
std::string Copy(const std::string& s, size_t from1, size_t count) {
  // Example: "200302月" is eight bytes, so Copy(s, 5, 4) takes bytes 4 to 7 and returns "02月".
  return GbkText(s).Part(from1 - 1, from1 - 1 + count);
}

// The period number: the text read as a decimal integer (leading blanks, as
// the platform's integer conversion skips them, an optional sign and digits
// only, within 32 bits), 0 when it is not one.
long long PeriodNumber(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  if (i == s.size()) return 0;
  long long v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return 0;
    v = v * 10 + (s[i] - '0');
    // Stops early, so a long run of digits such as "99999999999" cannot overflow v.
    if (v > 2147483648LL) return 0;
  }
  if (neg) v = -v;
  if (v > 2147483647LL) return 0;
  return v;
}

std::string DateText(const std::string& stored) {
  std::string out;
  FormatDateStyle(1, "-", out, ParseYYYYMMDD(stored));
  return out;
}

// Adds no escaping, so a quote inside s stays as it is.
std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// The account label map: two parallel lists.
struct LabelMap {
  std::vector<std::string> codes, labels;
  // Returns the first match, so when a code is added again, its first label stays in force.
  int IndexOf(const std::string& code) const {
    for (size_t i = 0; i < codes.size(); ++i) {
      if (SameText(codes[i], code)) return static_cast<int>(i);
    }
    return -1;
  }
  std::string Label(const std::string& code) const {
    int i = IndexOf(code);
    return i < 0 ? std::string() : labels[static_cast<size_t>(i)];
  }
};

LabelMap BuildLabels(Db& db) {
  LabelMap map;
  // Rows arrive grouped by A, with B in table order. A child's label can only extend its parent's
  // label once that parent has been added.
  db.Query(kTreeSql, {}, [&](const Row& r) {
    const std::string a = r.Text("AMA001");
    const std::string b = r.Text("BMA001");
    if (a != b) {
      // The cut is made in code page bytes: parent "1001" is four bytes, so child "10科目" is split
      // after byte 4 into "10科" and "目".
      const size_t n = GbkText(a).bytes.size();
      const GbkText gb(b);
      const std::string rest = gb.Part(n, std::string::npos);
      const int ia = map.IndexOf(a);
      // Example: a parent labelled "1001" and the rest "目" give "1001-目". With no parent label
      // yet, the child's own first n bytes serve as the parent part.
      const std::string label =
          ia >= 0 ? map.labels[static_cast<size_t>(ia)] + "-" + rest : gb.Part(0, n) + "-" + rest;
      map.codes.push_back(b);
      map.labels.push_back(label);
    } else if (map.IndexOf(b) < 0) {
      map.codes.push_back(b);
      map.labels.push_back(b);
    }
  });
  return map;
}

// Saving by the shared rules. `end_mark_before_log` for the account file.
void Save(StringList& list, bool end_mark_before_log, const std::string& path, ReferenceFile& file) {
  // For the account file, the log entry includes the end mark. For the other files, the mark is
  // added only after the entry is taken. Both go through SetText, so the list's own splitting
  // decides the final text.
  if (end_mark_before_log) list.SetText(list.Text() + kEndMark);
  file.log_entry = "INSERT " + list.Text() + " INTO " + path;
  if (!end_mark_before_log) list.SetText(list.Text() + kEndMark);
  file.content = list.Text();
  file.written = true;
}

struct JobState {
  std::string year_start, current_period_start, period_lines;
  bool period_break = false;  // a period's written value holds a CR or LF
  // Set by Description and read by Accounts, which sizes its name table from it.
  int max_level = 0;
};

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

JobState ResolveYear(Db& db, const ReferenceInput& in) {
  JobState s;
  bool first = true;
  db.Query(kYearStartSql, {in.year}, [&](const Row& r) {
    // Only the first row of each of the first two queries counts; further rows are ignored.
    if (first) s.year_start = r.Text("MG002");
    first = false;
  });
  first = true;
  db.Query(kCurrentPeriodSql, {in.year, in.sys015}, [&](const Row& r) {
    if (first) s.current_period_start = r.Text("MH003");
    first = false;
  });
  db.Query(kPeriodsSql, {in.year}, [&](const Row& r) {
    // Example: MH002 "02", MH003 "20030228" and MH004 "20030228" give "期间=2,0228,20030228,1"
    // followed by CR LF.
    const std::string month_day = Copy(r.Text("MH003"), 5, 4), end = r.Text("MH004");
    s.period_break = s.period_break || HasLineBreak(month_day) || HasLineBreak(end);
    s.period_lines +=
        "期间=" + std::to_string(PeriodNumber(r.Text("MH002"))) + "," + month_day + "," + end + ",1\r\n";
  });
  return s;
}

ReferenceFile Description(Db& db, const ReferenceInput& in, JobState& s, std::string& refused_key) {
  ReferenceFile f;
  f.name = in.description_file;
  std::string ml002, ml003;
  bool first = true;
  db.Query(kCompanySql, {}, [&](const Row& r) {
    if (first) {
      ml002 = r.Text("ML002");
      ml003 = r.Text("ML003");
    }
    first = false;
  });
  double max_level = 0;
  first = true;
  db.Query(kMaxLevelSql, {}, [&](const Row& r) {
    if (first) {
      // Read twice: as an integer for the name table in Accounts, and as a number for the
      // structure line below.
      s.max_level = static_cast<int>(r.Int("MA022"));
      max_level = r.Float("MA022");
    }
    first = false;
  });
  const std::pair<const char*, bool> values[] = {
      {"帐套名称", HasLineBreak(ml002)},
      {"单位名称", HasLineBreak(ml003)},
      {"会计年度", HasLineBreak(in.year)},
      {"单位组织机构代码", HasLineBreak(in.org_code)},
      {"软件版本", HasLineBreak(in.software_version)},
      {"期间", s.period_break},
  };
  // Only the first value with a CR or LF is recorded, in the order of the description lines; the
  // file is still built in full.
  for (const auto& [key, refused] : values) {
    if (refused && refused_key.empty()) refused_key = key;
  }
  // Any sys016 other than exactly "1", including "" or "1 ", yields 13 periods.
  const std::vector<std::string> lines = {
      "[帐套]",
      "帐套=1,1",
      "帐套名称=" + ml002,
      "单位名称=" + ml003,
      "会计年度=" + in.year,
      "行业=制造业",
      "单位组织机构代码=" + in.org_code,
      "[帐务]",
      "软件公司=Korvanta管理系统有限公司",
      "软件版本=" + in.software_version,
      std::string("会计期数=") + (in.sys016 == "1" ? "12" : "13"),
      "启用日期=" + DateText(s.year_start),
      "启用会计期=" + DateText(s.year_start),
      "当前会计期=" + DateText(s.current_period_start),
  };
  const std::vector<std::string> tail = {
      "[科目]",
      "文件名=" + in.account_file,
      "科目结构=20," + FloatToStr(max_level),
      "分隔符=-",
      "字段=科目代码,字符型(20)",
      "字段=科目名称,字符型(160)",
      "字段=借贷方向,数值型(2,0)",
      "字段=币种,字符型(4)",
      "字段=数量单位,字符型(4)",
      "字段=科目类别,字符型(20)",
      "字段=科目属性,字符型(20)",
      "[年初余额]",
      "文件名=" + in.balance_file,
      "字段=科目代码,字符型(20)",
      "字段=年初金额,数值型(13,2)",
      "[凭证]",
      "文件名=" + in.voucher_file,
      "字段=科目代码,字符型(20)",
      "字段=凭证日期,日期型",
      "字段=凭证类型,字符型(8)",
      "字段=凭证编号,字符型(16)",
      "字段=附件,数值型(4,0)",
      "字段=摘要,字符型(40)",
      "字段=借方金额,数值型(13,2)",
      "字段=贷方金额,数值型(13,2)",
      "字段=借方数量,数值型(11,3)",
      "字段=贷方数量,数值型(11,3)",
      "字段=借方外币,数值型(13,2)",
      "字段=贷方外币,数值型(13,2)",
      "字段=币种,字符型(4)",
      "字段=汇率,数值型(10,7)",
  };
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  text += s.period_lines;
  // The last tail line ends in the end mark instead of CR LF, so here the log entry below also
  // contains the mark.
  for (size_t i = 0; i < tail.size(); ++i) text += tail[i] + (i + 1 < tail.size() ? "\r\n" : kEndMark);
  StringList list;
  list.SetText(text);
  f.log_entry = "INSERT " + list.Text() + " INTO " + in.output_dir + f.name;
  f.content = list.Text();
  // Always written, even when every query returned no rows.
  f.written = true;
  return f;
}

ReferenceFile Accounts(Db& db, const ReferenceInput& in, const JobState& s, const LabelMap& map) {
  ReferenceFile f;
  f.name = in.account_file;
  StringList list;
  bool any = false;
  // One slot per level, with slot 0 unused. The table grows further if a row's level exceeds the
  // maximum read earlier.
  std::vector<std::string> names(static_cast<size_t>(s.max_level > 0 ? s.max_level : 0) + 1);
  std::string category;
  db.Query(kAccountSql, {}, [&](const Row& r) {
    any = true;
    const std::string code = r.Text("MA001");
    // A code starting with any other character keeps the category of the previous row (empty
    // before the first match).
    const char c = code.empty() ? '\0' : code[0];
    if (c == '1') category = "资产";
    if (c == '2') category = "负债";
    if (c == '3') category = "所有者权益";
    if (c == '4') category = "成本";
    if (c == '5') category = "期间损益";
    const int64_t k = r.Int("MA022");
    if (static_cast<size_t>(k) >= names.size()) names.resize(static_cast<size_t>(k) + 1);
    // A level-1 row clears the name chain. A deeper row appends to the chain of the level above,
    // which is empty when that level was skipped.
    if (k == 1) {
      for (auto& n : names) n.clear();
      names[1] = r.Text("MA003");
    } else if (k > 1) {
      names[static_cast<size_t>(k)] = names[static_cast<size_t>(k - 1)] + "-" + r.Text("MA003");
    }
    list.Add(Quoted(map.Label(code)) + "\t" + Quoted(names[static_cast<size_t>(k)]) + "\t" + r.Text("MA019") +
             "\t" + Quoted(r.Text("MA018")) + "\t" + Quoted(r.Text("MA021")) + "\t" + Quoted(category) +
             "\t" + Quoted(r.Text("MA023") == "Y" ? "现金科目" : "一般科目"));
  });
  if (any) Save(list, true, in.output_dir + f.name, f);
  return f;
}

ReferenceFile Balances(Db& db, const ReferenceInput& in, const LabelMap& map) {
  ReferenceFile f;
  f.name = in.balance_file;
  StringList list;
  bool any = false;
  std::string year = in.year, period = "00";
  // std::stoi throws for a year that is not a number. Example: in.year "2003" with sys016 "1"
  // reads year "2002", period "12".
  if (in.second_build) {
    year = std::to_string(std::stoi(in.year) - 1);
    period = in.sys016 == "1" ? "12" : "13";
  }
  db.Query(kBalanceSql, {year, period, year, period}, [&](const Row& r) {
    any = true;
    const std::string code = r.Text("MA001");
    int64_t direction = 0;
    // Runs on the same connection while the outer statement is still active. The first row with a
    // non-null MA019 gives the direction, and 0 when there is none.
    db.Query(kDirectionSql, {code}, [&](const Row& d) {
      if (direction == 0 && !d.IsNull("MA019")) direction = d.Int("MA019");
    });
    // Example: debit sum 100, credit sum 30 and direction -1 give -70; a null sum counts as 0.
    const double balance = (r.Float("MB004") - r.Float("MB005")) * static_cast<double>(direction);
    list.Add(Quoted(map.Label(code)) + "\t" + FloatToStr(balance));
  });
  if (any) Save(list, false, in.output_dir + f.name, f);
  return f;
}

std::string CleanSummary(const std::string& s) {
  // Deletes double quotes, then tabs, then CR LF pairs; a lone CR or LF is not matched by the last
  // pattern.
  std::string t = ReplaceAll(s, "\"", "", true);
  t = ReplaceAll(t, "\t", "", true);
  return ReplaceAll(t, "\r\n", "", true);
}

ReferenceFile Vouchers(Db& db, const ReferenceInput& in, const LabelMap& map) {
  ReferenceFile f;
  f.name = in.voucher_file;
  std::string where = kVoucherWhere, fragment;
  // Extends the WHERE text with the condition that date_range makes on TA003.
  AddWhereCondition(where, "TA003", in.date_range, 1, fragment);
  const std::string sql = std::string(kVoucherSelect) + where + kVoucherOrder;

  StringList list;
  bool any = false;
  bool have_prev = false;
  std::string prev_ta001, prev_ta002;
  // Index of the class 92/93 header line still holding the placeholder, or -1 when none is open.
  int pending = -1;
  std::string pending_class;
  double qty_total = 0, fc_total = 0;

  auto complete = [&]() {
    if (pending < 0) return;
    // Class 92 puts the quantity and foreign-currency totals on the debit side, and 93 on the
    // credit side, matching the header's amount side.
    std::string totals = pending_class == "92"
                             ? FloatToStr(qty_total) + "\t0\t" + FloatToStr(fc_total) + "\t0\t"
                             : "0\t" + FloatToStr(qty_total) + "\t0\t" + FloatToStr(fc_total) + "\t";
    std::string& line = list[pending];
    // The placeholder stands after the eighth tab; data before it may itself
    // hold the character, so the position is found by counting fields.
    size_t pos = 0;
    // Example: the header line has label, four fields from mid, an empty summary, debit and
    // credit, each ending in a tab, so the placeholder follows the eighth tab.
    for (int tabs = 0; tabs < 8; ++tabs) pos = line.find('\t', pos) + 1;
    if (line.compare(pos, 1, kPlaceholder) != 0) throw std::runtime_error("placeholder lost");
    line = TrimSpaceAndControls(line.substr(0, pos) + totals + line.substr(pos + 1));
    // Resets the totals so the next voucher starts from zero.
    qty_total = fc_total = 0;
    pending = -1;
  };

  db.Query(sql, {}, [&](const Row& r) {
    any = true;
    // Rows of any class other than 91, 92 or 93 (empty, null, "92 ") add no line but still set
    // any, so an empty file can still be written.
    const std::string cls = r.Text("MQ003");
    const std::string ta001 = r.Text("TA001"), ta002 = r.Text("TA002");
    // Fields 2 to 5, each followed by a tab.
    const std::string mid = Quoted(DateText(r.Text("TA003"))) + "\t" + Quoted("记") + "\t" +
                            Quoted(ta001 + ta002) + "\t" + r.Text("TA017") + "\t";
    const std::string summary = Quoted(CleanSummary(r.Text("TB010")));
    const std::string tail = Quoted(r.Text("TB013")) + "\t" + r.Text("TB014");
    const std::string amount = FloatToStr(r.Float("TB007"));
    const std::string qty = FloatToStr(r.Float("TB019"));
    const std::string fc = FloatToStr(r.Float("TB015"));
    const std::string line_head = Quoted(map.Label(r.Text("TB005"))) + "\t" + mid + summary + "\t";
    if (cls == "91") {
      const int64_t dir = r.Int("TB004");
      // TB004 of 1 puts a value on the debit side and -1 on the credit side; any other value,
      // including null, gives zeros on both.
      auto sides = [&](const std::string& v) {
        if (dir == 1) return v + "\t0\t";
        if (dir == -1) return "0\t" + v + "\t";
        return std::string("0\t0\t");
      };
      list.Add(line_head + sides(amount) + sides(qty) + sides(fc) + tail);
    } else if (cls == "92" || cls == "93") {
      // A change of voucher key closes the previous voucher's header before opening the next one,
      // so each 92/93 voucher gets one header line.
      if (!have_prev || ta001 != prev_ta001 || ta002 != prev_ta002) {
        complete();
        // The header takes TA007 as a debit for class 92 and TA008 as a credit for 93.
        const std::string amounts = cls == "92" ? FloatToStr(r.Float("TA007")) + "\t0\t"
                                                : "0\t" + FloatToStr(r.Float("TA008")) + "\t";
        list.Add(Quoted(map.Label(r.Text("TA004"))) + "\t" + mid + Quoted("") + "\t" + amounts +
                 kPlaceholder + tail);
        pending = list.Count() - 1;
        pending_class = cls;
        have_prev = true;
        prev_ta001 = ta001;
        prev_ta002 = ta002;
      }
      // Detail lines take the side opposite to their header.
      if (cls == "92") {
        list.Add(line_head + "0\t" + amount + "\t0\t" + qty + "\t0\t" + fc + "\t" + tail);
      } else {
        list.Add(line_head + amount + "\t0\t" + qty + "\t0\t" + fc + "\t0\t" + tail);
      }
      qty_total += r.Float("TB019");
      fc_total += r.Float("TB015");
    }
  });
  // Fills in the last voucher's header, which no later row closes.
  complete();
  if (any) Save(list, false, in.output_dir + f.name, f);
  return f;
}

}  // namespace

// Files that were not written add nothing, so the body has one CR LF-terminated entry per written
// file.
std::string ReferenceExport::LogBody() const {
  std::string body;
  for (const auto& f : files) {
    if (f.written) body += f.log_entry + "\r\n";
  }
  return body;
}

ReferenceExport ComputeReferenceExport(const ReferenceInput& in) {
  Db db(in.company_db);
  // ResolveYear must come before Description, which needs the period lines, and Description before
  // Accounts, which needs the maximum level it sets.
  JobState state = ResolveYear(db, in);
  LabelMap map = BuildLabels(db);
  ReferenceExport out;
  // Description writes the refused key straight into the result.
  out.files.push_back(Description(db, in, state, out.refused_key));
  out.files.push_back(Accounts(db, in, state, map));
  out.files.push_back(Balances(db, in, map));
  out.files.push_back(Vouchers(db, in, map));
  return out;
}

}  // namespace qrv::testing
