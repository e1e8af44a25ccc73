/*
 * Generates a deterministic ledger of the requested size and writes it through one prepared
 * statement per table. MakeChart builds a three-level chart of accounts in memory.
 * FillSyntheticLedger then inserts the chart into ACTMA, an opening balance per detail account
 * into ACTMB, three voucher types into CMSMQ, and for each voucher a header into ACTTA and its
 * lines into ACTTB. One Prng drives every random choice, so the order of draws fixes the output:
 * adding, removing or moving a draw changes every later row.
 */
#include "demo/synthetic_ledger.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "demo/prng.h"
#include "demo/sqlite_file.h"
#include "platform/exception.h"

namespace qrv {

namespace {

// A full top-level group is 1 + 10 + 10 × 24 = 251 rows.
constexpr int kLevel2PerTop = 10;
constexpr int kLevel3PerLevel2 = 24;
// Each line's amount is divided by this rate and truncated to cents to give its foreign amount;
// the rate is also written on the line.
constexpr double kUsdRate = 8.277;

// The twenty summaries that the uniform shape picks from at random.
constexpr const char* kSummaries[] = {
    "销售产品",   "收到货款",   "支付货款",     "采购原材料",   "生产领用材料", "报销差旅费",   "支付办公费",
    "计提折旧",   "分配工资",   "结转制造费用", "结转销售成本", "支付运输费",   "银行手续费",   "提取现金",
    "缴纳增值税", "支付水电费", "预付设备款",   "收回员工借款", "支付广告费",   "结转本月损益",
};

// Characters of the year-like summaries.
constexpr const char* kSummaryChars[] = {
    "销", "售", "产", "品", "收", "到", "货", "款", "支", "付", "采", "购", "原", "材", "料",
    "生", "领", "用", "报", "差", "旅", "费", "办", "公", "计", "提", "折", "旧", "分", "配",
    "工", "资", "结", "转", "制", "造", "成", "本", "运", "输", "银", "行", "手", "续", "现",
    "金", "缴", "纳", "增", "值", "税", "水", "电", "预", "设", "备", "回", "员", "借", "广",
    "告", "月", "损", "益", "客", "户", "合", "同", "号", "第", "批", "次", "上", "海", "北",
    "京", "分", "公", "司", "车", "间", "维", "修", "保", "险", "利", "息", "租", "金", "押",
};

// A year-like line summary: 9 characters on average, up to about 40; about
// one in twenty holds a tab, a double quote or a line break.
std::string YearSummary(Prng& rng) {
  // The length is drawn from Between(1, 16); one summary in 25 redraws it from Between(20, 40),
  // which gives the long tail.
  int n = static_cast<int>(rng.Between(1, 16));
  if (rng.Chance(0.04)) n = static_cast<int>(rng.Between(20, 40));
  std::string s;
  for (int i = 0; i < n; ++i) {
    s += kSummaryChars[rng.Index(std::size(kSummaryChars))];
    // An odd character can only go between two drawn characters, never at the start or end, with
    // chance 0.004 per gap.
    if (i + 1 < n && rng.Chance(0.004)) {
      static constexpr const char* kOdd[] = {"\t", "\"", "\r\n", "\n", " "};
      s += kOdd[rng.Index(std::size(kOdd))];
    }
  }
  return s;
}

// One chart row; usd and stock are set only on detail rows, while cash is set on every row whose
// code starts with 1001.
struct Account {
  std::string code;
  int level;
  bool detail = false;
  bool usd = false;
  bool stock = false;
  bool cash = false;
};

// Codes are built depth first. A top-level code is a digit cycling 1 to 5 followed by a
// three-digit serial (top 0 gives 1001, top 5 gives 1002, top 6 gives 2002). Each lower level
// appends two digits, so codes have 4, 6 and 8 characters. Generation stops as soon as n rows
// exist, so the last group may be cut short.
std::vector<Account> MakeChart(int64_t n) {
  std::vector<Account> chart;
  chart.reserve(static_cast<size_t>(n));
  char code[16];
  for (int top = 0; static_cast<int64_t>(chart.size()) < n; ++top) {
    std::snprintf(code, sizeof code, "%c%03d", "12345"[top % 5], top / 5 + 1);
    const std::string t = code;
    chart.push_back({t, 1});
    for (int i = 1; i <= kLevel2PerTop && static_cast<int64_t>(chart.size()) < n; ++i) {
      std::snprintf(code, sizeof code, "%s%02d", t.c_str(), i);
      const std::string s = code;
      chart.push_back({s, 2});
      for (int j = 1; j <= kLevel3PerLevel2 && static_cast<int64_t>(chart.size()) < n; ++j) {
        std::snprintf(code, sizeof code, "%s%02d", s.c_str(), j);
        chart.push_back({code, 3});
      }
    }
  }
  int details = 0;
  for (size_t i = 0; i < chart.size(); ++i) {
    Account& a = chart[i];
    // Because the order is depth first, a row is a leaf exactly when the next row is not deeper. A
    // level-2 row whose children were cut off by n therefore counts as a detail account.
    a.detail = i + 1 == chart.size() || chart[i + 1].level <= a.level;
    // Every code in the first top-level group starts with 1001, so the whole group is cash,
    // including its level-1 and level-2 rows.
    a.cash = a.code.compare(0, 4, "1001") == 0;
    if (a.detail) {
      ++details;
      // details numbers the leaves in chart order. Every tenth leaf is USD unless it is cash. A
      // leaf that is not USD, starts with 1 or 4 and falls on a multiple of five is a stock
      // account, so a cash leaf can be a stock account.
      a.usd = !a.cash && details % 10 == 0;
      a.stock = !a.usd && (a.code[0] == '1' || a.code[0] == '4') && details % 5 == 0;
    }
  }
  return chart;
}

// Splits total into n positive parts that vary around the mean.
void Split(Prng& rng, int64_t total, int n, std::vector<int64_t>& parts) {
  // Each of the first n − 1 parts is half the mean of what remains plus a draw from Between(0,
  // mean). The last part takes the rest, so the parts always sum to total. Example: total 1000 and
  // n 4 give a first mean of 250. n must be at least 1.
  parts.assign(static_cast<size_t>(n), 0);
  int64_t rest = total;
  for (int i = 0; i < n - 1; ++i) {
    const int64_t mean = rest / (n - i);
    parts[static_cast<size_t>(i)] = mean / 2 + rng.Between(0, mean);
    // For n − i ≥ 2, mean is at most half of rest, so this fallback leaves at least half of rest
    // for the parts after it.
    if (parts[static_cast<size_t>(i)] >= rest) parts[static_cast<size_t>(i)] = mean;
    rest -= parts[static_cast<size_t>(i)];
  }
  parts.back() = rest;
}

}  // namespace

// The chart is written first because the cash and details pointers gathered while writing it are
// used by the voucher lines. Those pointers point into chart, which lives until the return.
LedgerCounts FillSyntheticLedger(SqliteFile& db, const LedgerContext& context,
                                 const SyntheticLedgerSize& size) {
  if (size.accounts < 10 || size.vouchers < 0 || size.lines_per_voucher < 2) {
    throw Exception("Synthetic ledger: need at least 10 accounts, 0 vouchers and 2 lines per voucher (got " +
                    std::to_string(size.accounts) + ", " + std::to_string(size.vouchers) + ", " +
                    std::to_string(size.lines_per_voucher) + ")");
  }
  // The year is parsed only to build the line dates; a year that is not a number makes std::stoi
  // throw.
  const int year = std::stoi(context.year);
  // Only the account count and the lines per voucher enter the seed; the voucher count and the
  // shape do not.
  Prng rng(0xB16B00B5ull ^ static_cast<uint64_t>(size.accounts * 1000003 + size.lines_per_voucher));
  LedgerCounts counts;
  db.Exec("PRAGMA cache_size=-131072");  // 128 MiB: keeps the key indexes in memory while they grow

  const std::vector<Account> chart = MakeChart(size.accounts);
  // details holds the non-cash leaves and cash holds the cash leaves. Voucher lines draw from
  // details, and the headers of classes 92 and 93 draw from cash.
  std::vector<const Account*> details, cash;
  {
    SqliteStatement st = db.Prepare(
        "INSERT INTO ACTMA (MA001, MA002, MA003, MA008, MA010, MA016, MA018, MA019, MA021, MA022, MA023, "
        "COMPANY) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Counts the non-detail rows; every seventh one gets N in both flag columns instead of Y.
    int summaries = 0;
    for (const Account& a : chart) {
      const char* kind = "1";
      const char* flag = "Y";
      if (a.detail) {
        // Kind 1 marks a non-detail row, 3 a USD or stock leaf, and 2 any other leaf.
        kind = (a.usd || a.stock) ? "3" : "2";
        (a.cash ? cash : details).push_back(&a);
      } else if (++summaries % 7 == 0) {
        flag = "N";
      }
      // Codes starting with 1 or 4 get direction 1. The same rule puts their opening balance on
      // the debit side.
      const int direction = (a.code[0] == '1' || a.code[0] == '4') ? 1 : -1;
      // The name is a fixed prefix, different for cash rows, followed by the code.
      st.Run(a.code, a.code, std::string(a.cash ? "现金" : "科目") + a.code, kind, flag, flag,
             a.usd ? "USD" : "RMB", direction, a.stock ? "件" : "", a.level, a.cash ? "Y" : "N",
             context.company);
      ++counts.accounts;
    }
  }
  // The first 251 rows all fall under 1001, so a chart needs at least 252 rows before it holds a
  // non-cash leaf.
  if (cash.empty() || details.empty())
    throw Exception("Synthetic ledger: the chart has no cash or no other detail account");

  {
    SqliteStatement st =
        db.Prepare("INSERT INTO ACTMB (MB001, MB002, MB003, MB004, MB005) VALUES (?, ?, ?, ?, ?)");
    for (const Account& a : chart) {
      if (!a.detail) continue;
      // The opening amount is drawn in cents and runs from 1.00 to 500000.00; it goes on one side,
      // and the other side gets 0.
      const double amount = static_cast<double>(rng.Between(100, 50000000)) / 100.0;
      const bool debit = (a.code[0] == '1' || a.code[0] == '4');
      // Opening balances are written for period 00 of the context year.
      st.Run(a.code, context.year, "00", debit ? amount : 0.0, debit ? 0.0 : amount);
      ++counts.balances;
    }
  }

  {
    // The three voucher types, with class codes 91, 92 and 93.
    SqliteStatement st = db.Prepare("INSERT INTO CMSMQ (MQ001, MQ002, MQ003) VALUES (?, ?, ?)");
    st.Run("JZ", "转账凭证", "91");
    st.Run("SK", "收款凭证", "92");
    st.Run("FK", "付款凭证", "93");
    counts.voucher_types = 3;
  }

  SqliteStatement ta = db.Prepare(
      "INSERT INTO ACTTA (TA001, TA002, TA003, TA004, TA007, TA008, TA010, TA011, TA017) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  SqliteStatement tb = db.Prepare(
      "INSERT INTO ACTTB (TB001, TB002, TB003, TB004, TB005, TB007, TB010, TB013, TB014, TB015, TB019) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  // The calendar has no leap day, so a year has 365 days.
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Each type keeps its own counter, so every type numbers its vouchers from 00000001.
  int64_t numbers[3] = {0, 0, 0};
  static const char* const kTypes[3] = {"JZ", "SK", "FK"};
  const int k = size.lines_per_voucher;
  std::vector<int64_t> debit_parts, credit_parts;
  char number[32], date[32], line_no[32];
  for (int64_t v = 0; v < size.vouchers; ++v) {
    const int cycle = static_cast<int>(v % 10);
    // In each cycle of ten vouchers, positions 0 to 5 are JZ, 6 and 7 are SK, and 8 and 9 are FK.
    const int type = cycle < 6 ? 0 : cycle < 8 ? 1 : 2;
    std::snprintf(number, sizeof number, "%08lld", static_cast<long long>(++numbers[type]));
    // Dates spread evenly over the year. Example: with 62500 vouchers, v 31250 gives day 182;
    // subtracting January through June leaves 1 in month index 6, so the date is July 2.
    int day_of_year = static_cast<int>(v * 365 / std::max<int64_t>(size.vouchers, 1));
    int month = 0;
    while (day_of_year >= kDays[month]) day_of_year -= kDays[month++];
    std::snprintf(date, sizeof date, "%04d%02d%02d", year, month + 1, day_of_year + 1);

    // The total runs from 10.00 to 200000.00.
    const int64_t total = rng.Between(1000, 20000000);  // cents
    // A JZ header has no account. Only SK and FK headers draw a cash account, so only they consume
    // this draw.
    const char* header = type == 0 ? "" : cash[rng.Index(cash.size())]->code.c_str();
    // Every fiftieth voucher, where v % 50 is 49, is left unposted.
    const bool posted = v % 50 != 49;
    ta.Run(kTypes[type], number, date, header, static_cast<double>(total) / 100.0,
           static_cast<double>(total) / 100.0, "Y", posted ? "Y" : "N", static_cast<int>(rng.Between(0, 9)));
    ++counts.vouchers;

    // Class 91: half the lines debit, half credit, each side summing to the
    // total; classes 92 and 93: every line on the side opposite the header.
    const int debits = type == 0 ? k / 2 : type == 2 ? k : 0;
    // Split is called with at least one part even for a side that has no lines; those parts are
    // never read but still consume draws. Example: with k 5, JZ has 2 debit lines and 3 credit
    // lines.
    Split(rng, total, std::max(debits, 1), debit_parts);
    Split(rng, total, std::max(k - debits, 1), credit_parts);
    for (int i = 0; i < k; ++i) {
      const bool debit = i < debits;
      const int64_t cents =
          debit ? debit_parts[static_cast<size_t>(i)] : credit_parts[static_cast<size_t>(i - debits)];
      // Each line takes a random non-cash leaf, whatever its side.
      const Account& a = *details[rng.Index(details.size())];
      std::snprintf(line_no, sizeof line_no, "%04d", i + 1);
      const double amount = static_cast<double>(cents) / 100.0;
      if (size.shape == LedgerShape::kYear) {
        // Two thirds of the quantities and foreign amounts null.
        const bool usd = rng.Chance(1.0 / 3);
        std::optional<double> fx, qty;
        // Example: 100.00 / 8.277 is about 12.0817; scaled by 100 and truncated to 1208, this
        // gives 12.08.
        if (usd) fx = static_cast<double>(static_cast<int64_t>(amount / kUsdRate * 100.0)) / 100.0;
        // Quantities run from 0.001 to 9999.999, with three decimals.
        if (rng.Chance(1.0 / 3)) qty = static_cast<double>(rng.Between(1, 9999999)) / 1000.0;
        tb.Run(kTypes[type], number, line_no, debit ? 1 : -1, a.code, amount, YearSummary(rng),
               usd ? "USD" : "RMB", usd ? kUsdRate : 1.0, fx, qty);
      } else {
        // In the uniform shape, the foreign amount and the quantity follow the account; they are
        // zero, not NULL, elsewhere.
        const double fx =
            a.usd ? static_cast<double>(static_cast<int64_t>(amount / kUsdRate * 100.0)) / 100.0 : 0.0;
        const double qty = a.stock ? static_cast<double>(rng.Between(1, 500)) : 0.0;
        tb.Run(kTypes[type], number, line_no, debit ? 1 : -1, a.code, amount,
               kSummaries[rng.Index(std::size(kSummaries))], a.usd ? "USD" : "RMB", a.usd ? kUsdRate : 1.0,
               fx, qty);
      }
      ++counts.lines;
    }
    // Progress is reported every 10000 vouchers. The final call below is made even when there are
    // no vouchers.
    if (size.progress && (v + 1) % 10000 == 0) size.progress(v + 1, size.vouchers);
  }
  if (size.progress) size.progress(size.vouchers, size.vouchers);
  return counts;
}

}  // namespace qrv
