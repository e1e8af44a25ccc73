/*
 * Writes a one-year demo ledger into a SQLite file: chart of accounts, voucher types, opening
 * balances, twelve months of vouchers, and the debit and credit totals of every account and month.
 * Every amount comes from a Prng seeded only from the year, so a given year always yields the same
 * ledger. Post is the single path that writes a voucher header to ACTTA and its lines to ACTTB.
 * For posted vouchers Post calls Move, which keeps the running balances, the current month's
 * movements and the monthly totals. Fill's order matters: openings seed the balances, each month's
 * closings read what its days posted, and the period totals come last.
 */
#include "demo/sample_ledger.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "demo/prng.h"
#include "demo/sqlite_file.h"
#include "platform/exception.h"

namespace qrv {

namespace {

struct ChartRow {
  const char* code;
  const char* name;
  const char* unit;
  // Single-character flags tested by HasFlag: '$' dollar account, '4' kind 4, '-' and '+' force
  // the balance side, and 'N' clears the flag of a parent account.
  const char* flags;
};

// WriteChart relies on each account's children directly following it in this order.
constexpr ChartRow kChart[] = {
#include "demo/sample_chart.inc"
};

constexpr double kUsdRate = 8.277;  // the bank rate of the whole year, yuan per dollar
constexpr int64_t kVatPercent = 17;

double Yuan(int64_t cents) { return static_cast<double>(cents) / 100.0; }
// Rounds half away from zero: Cents(0.125) is 13 and Cents(-0.125) is -13.
int64_t Cents(double yuan) { return static_cast<int64_t>(yuan * 100.0 + (yuan < 0 ? -0.5 : 0.5)); }
// For example, 100 dollar cents are 8.277 yuan, which rounds to 828 yuan cents.
int64_t UsdToCents(int64_t usd_cents) { return Cents(Yuan(usd_cents) * kUsdRate); }

bool HasFlag(const ChartRow& row, char flag) {
  return std::string(row.flags).find(flag) != std::string::npos;
}

// Takes up to three integers; arguments the format does not use are ignored.
std::string Fmt(const char* format, int a, int b = 0, int c = 0) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, a, b, c);
  return buf;
}

// Stock items with their standard unit price in yuan.
struct Item {
  const char* account;
  const char* name;
  const char* unit;
  double price;
};
// Entry 7 is what the overseas supplier delivers. A price of 1000 or more makes quantities come in
// tenths.
constexpr Item kMaterials[] = {
    {"1211010101", "冷轧板", "吨", 4800},    {"1211010102", "热轧板", "吨", 4200},
    {"1211010103", "不锈钢板", "吨", 16500}, {"1211010201", "铜材", "吨", 18000},
    {"1211010202", "铝材", "吨", 15500},     {"12110201", "油漆", "桶", 260},
    {"12110202", "焊材", "公斤", 12.5},      {"12110301", "轴承", "套", 85},
    {"12110302", "铸件", "件", 120},
};
// Products: stock account, revenue and cost-of-sales accounts, cost and price.
struct Product {
  const char* account;
  const char* revenue;
  const char* cost_of_sales;
  const char* name;
  const char* unit;
  double cost;
  double price;
};
// Entry 4 has its own quantity range and is the only product cash sales sell.
constexpr Product kProducts[] = {
    {"12430101", "510101", "540101", "Y系列电机", "台", 1450, 2100},
    {"12430102", "510101", "540101", "YX系列高效电机", "台", 2300, 3350},
    {"12430201", "510102", "540102", "摆线针轮减速机", "台", 3100, 4600},
    {"12430202", "510102", "540102", "齿轮减速机", "台", 2600, 3900},
    {"124303", "510103", "540103", "配件", "件", 45, 78},
};
struct Party {
  const char* account;
  bool usd;
};
// Dollar customers get dollar receivables without output VAT and pay into 10020202. The dollar
// supplier is treated the same way.
constexpr Party kCustomers[] = {{"11310101", false}, {"11310102", false}, {"11310103", false},
                                {"11310201", false}, {"11310202", false}, {"11310301", true},
                                {"11310302", true}};
constexpr Party kSuppliers[] = {
    {"21210101", false}, {"21210102", false}, {"21210103", false}, {"21210201", false}, {"21210301", true}};
constexpr const char* kEmployees[] = {"11330101", "11330102", "11330103", "11330104"};
struct Expense {
  const char* account;
  const char* summary;
  int max_yuan;
};
constexpr Expense kExpenses[] = {
    {"550202", "购买办公用品", 3000},    {"550203", "报销差旅费", 6000},  {"550204", "业务招待费", 5000},
    {"550207", "支付电话费", 4000},      {"550101", "支付运输费", 12000}, {"550102", "支付广告费", 30000},
    {"550208", "支付审计咨询费", 25000}, {"410504", "购买机物料", 8000},  {"410505", "设备修理费", 15000},
    {"550103", "支付展览费", 20000},
};

// Opening balances in cents: positive on the debit side, negative on the
// credit side. Accounts kept in dollars give dollar cents and are converted.
struct Opening {
  const char* account;
  int64_t cents;
};
// Dollar accounts are listed in dollar cents. The entries need not sum to zero, because
// WriteOpenings books the difference to kRetainedEarnings.
constexpr Opening kOpenings[] = {
    {"100101", 865040},       {"100102", 120000},       {"10020101", 128654075},  {"10020102", 24530000},
    {"10020201", 36892018},   {"10020202", 8500000},    {"100902", 5000000},      {"111101", 30000000},
    {"11310101", 45680000},   {"11310102", 23865000},   {"11310103", 9742000},    {"11310201", 51230000},
    {"11310202", 8690000},    {"11310301", 4200000},    {"11310302", 1850000},    {"11330101", 500000},
    {"11330102", 300000},     {"113302", 2000000},      {"1141", -950000},        {"115101", 8000000},
    {"1211010101", 17040000}, {"1211010102", 11760000}, {"1211010103", 10230000}, {"1211010201", 8640000},
    {"1211010202", 5425000},  {"12110201", 3120000},    {"12110202", 1062500},    {"12110301", 13600000},
    {"12110302", 10800000},   {"122101", 1950000},      {"122102", 1800000},      {"123101", 1230000},
    {"123102", 680000},       {"1232", 215000},         {"12430101", 26100000},   {"12430102", 13800000},
    {"12430201", 13950000},   {"12430202", 13520000},   {"124303", 10800000},     {"130101", 1800000},
    {"1401", 50000000},       {"150101", 680000000},    {"150102", 435000000},    {"150103", 62000000},
    {"150104", 18600000},     {"1502", -326540000},     {"160301", 125000000},    {"180101", 180000000},
    {"180102", 12000000},     {"1901", 4500000},        {"41010101", 8650000},    {"210101", -150000000},
    {"210102", -80000000},    {"2111", -20000000},      {"21210101", -38640000},  {"21210102", -15280000},
    {"21210103", -9650000},   {"21210201", -4320000},   {"21210301", -2600000},   {"2131", -12000000},
    {"215101", -18650000},    {"2153", -4860000},       {"217102", -6200000},     {"217103", -820000},
    {"217104", -385000},      {"217601", -350000},      {"218101", -1240000},     {"218102", -2860000},
    {"219101", -1500000},     {"2301", -200000000},     {"310101", -800000000},   {"310102", -200000000},
    {"311101", -65000000},    {"312101", -48000000},    {"312102", -24000000},
};
constexpr char kRetainedEarnings[] = "314115";

// cents is always the positive yuan amount and direction gives the side; usd_cents holds the
// dollar amount when usd is set.
struct VoucherLine {
  std::string account;
  int direction;  // 1 debit, -1 credit
  int64_t cents;
  double quantity = 0;
  int64_t usd_cents = 0;  // foreign-currency amount of a dollar line
  bool usd = false;
  bool no_currency = false;  // an old line stored without currency and rate
  std::string summary;
};

// The header account is not among lines. Post gives it the voucher total on the side opposite the
// lines.
struct Voucher {
  std::string type;    // JZ transfer, SK receipt, FK payment, TZ adjustment (no class)
  std::string date;    // YYYYMMDD
  std::string header;  // cash or bank account of a receipt or payment
  std::vector<VoucherLine> lines;
  bool force_posted = false;
};

class SampleLedger {
 public:
  // Both voucher statements are prepared once for the whole year. The context is held by reference
  // and must outlive the ledger. A year that std::stoi cannot read throws.
  SampleLedger(SqliteFile& db, const LedgerContext& context)
      : db_(db),
        ctx_(context),
        year_(std::stoi(context.year)),
        rng_(0x5EED0000ull + static_cast<uint64_t>(year_)),
        ta_(db.Prepare("INSERT INTO ACTTA (TA001, TA002, TA003, TA004, TA007, TA008, TA010, TA011, TA017, "
                       "COMPANY, CREATOR, "
                       "CREATE_DATE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")),
        tb_(db.Prepare(
            "INSERT INTO ACTTB (TB001, TB002, TB003, TB004, TB005, TB006, TB007, TB010, TB013, TB014, TB015, "
            "TB019, "
            "COMPANY, CREATOR, CREATE_DATE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")) {}

  // Openings must come first, because wage payments and closings read balance_. Months must run in
  // order, because each month's wage payment reads the previous month's payroll.
  LedgerCounts Fill() {
    WriteChart();
    WriteVoucherTypes();
    WriteOpenings();
    for (int month = 1; month <= 12; ++month) WriteMonth(month);
    WritePeriodBalances();
    return counts_;
  }

 private:
  // The creation date of every row not dated by a voucher is the first day of the year.
  std::string Stamp() const { return ctx_.year + "0101"; }

  void WriteChart() {
    SqliteStatement st = db_.Prepare(
        "INSERT INTO ACTMA (MA001, MA002, MA003, MA008, MA009, MA010, MA016, MA018, MA019, MA021, MA022, "
        "MA023, "
        "COMPANY, CREATOR, CREATE_DATE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const size_t n = sizeof kChart / sizeof kChart[0];
    for (size_t i = 0; i < n; ++i) {
      const ChartRow& row = kChart[i];
      const std::string code = row.code;
      // An account is a parent when the next code is longer and starts with it, e.g. a code
      // followed by the same code plus "01".
      const bool parent = i + 1 < n && std::string(kChart[i + 1].code).size() > code.size() &&
                          std::string(kChart[i + 1].code).compare(0, code.size(), code) == 0;
      const bool usd = HasFlag(row, '$');
      // Flag '4' wins. Otherwise a parent is kind 1, a dollar account or one with a unit is kind
      // 3, and anything else is kind 2.
      std::string kind = HasFlag(row, '4') ? "4" : parent ? "1" : (usd || *row.unit) ? "3" : "2";
      const char cls = code[0];
      // Codes of class 1 or 4 keep a debit balance and all others a credit balance, unless flag
      // '-' or '+' says otherwise.
      int direction = (cls == '1' || cls == '4') ? 1 : -1;
      if (HasFlag(row, '-')) direction = -1;
      if (HasFlag(row, '+')) direction = 1;
      const char* flag = parent && HasFlag(row, 'N') ? "N" : "Y";
      // Accounts under 1001 and 1002 are marked cash. The level written below is (length − 2) / 2,
      // so a 10-character code is level 4.
      const bool cash = code.compare(0, 4, "1001") == 0 || code.compare(0, 4, "1002") == 0;
      // The structured key follows the code: two characters per level below four.
      st.Run(code, code, row.name, kind, nullptr, flag, flag, usd ? "USD" : "RMB", direction, row.unit,
             static_cast<int>((code.size() - 2) / 2), cash ? "Y" : "N", ctx_.company, ctx_.user, Stamp());
      ++counts_.accounts;
    }
  }

  void WriteVoucherTypes() {
    SqliteStatement st = db_.Prepare(
        "INSERT INTO CMSMQ (MQ001, MQ002, MQ003, COMPANY, CREATOR, CREATE_DATE) VALUES (?, ?, ?, ?, ?, ?)");
    st.Run("JZ", "转账凭证", "91", ctx_.company, ctx_.user, Stamp());
    st.Run("SK", "收款凭证", "92", ctx_.company, ctx_.user, Stamp());
    st.Run("FK", "付款凭证", "93", ctx_.company, ctx_.user, Stamp());
    counts_.voucher_types = 3;
    // Type TZ (adjustments) is used by vouchers but has no row here.
  }

  // Searches the chart linearly; an unknown code counts as a yuan account.
  bool IsUsdAccount(const std::string& code) const {
    for (const ChartRow& row : kChart) {
      if (code == row.code) return HasFlag(row, '$');
    }
    return false;
  }

  void WriteOpenings() {
    int64_t sum = 0;
    std::vector<std::pair<std::string, int64_t>> rows;
    for (const Opening& o : kOpenings) {
      // The dollar value is converted with its sign kept, so a credit opening stays negative.
      int64_t cents =
          IsUsdAccount(o.account) ? (o.cents < 0 ? -UsdToCents(-o.cents) : UsdToCents(o.cents)) : o.cents;
      rows.emplace_back(o.account, cents);
      sum += cents;
    }
    rows.emplace_back(kRetainedEarnings, -sum);  // the books balance
    // balance_ starts from the openings, retained earnings included, before any voucher is posted.
    for (const auto& [account, cents] : rows) balance_[account] = cents;

    SqliteStatement st = db_.Prepare(
        "INSERT INTO ACTMB (MB001, MB002, MB003, MB004, MB005, COMPANY, CREATOR, CREATE_DATE) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    const std::string last_year = std::to_string(year_ - 1);
    // Each opening becomes a period "00" row of this year and a period "12" row of the year
    // before, debit or credit by its sign.
    for (const auto& [account, cents] : rows) {
      const double debit = cents > 0 ? Yuan(cents) : 0.0;
      const double credit = cents < 0 ? Yuan(-cents) : 0.0;
      st.Run(account, ctx_.year, "00", debit, credit, ctx_.company, ctx_.user, Stamp());
      // The closing of the year before, for readers that start from it.
      st.Run(account, last_year, "12", debit, credit, ctx_.company, ctx_.user, Stamp());
      counts_.balances += 2;
    }
  }

  static int DaysInMonth(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A year divisible by 100 is a leap year only when it is also divisible by 400.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
  }
  // 0 Sunday .. 6 Saturday (Sakamoto's method).
  static int Weekday(int y, int m, int d) {
    static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count as months of the year before, so the leap day falls at the end of
    // the counted year.
    if (m < 3) y -= 1;
    return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
  }
  std::string Date(int month, int day) const { return Fmt("%04d%02d%02d", year_, month, day); }

  // Rounds down to whole hundreds of yuan: 1234567 cents become 1230000.
  int64_t Round100(int64_t cents) const { return cents / 10000 * 10000; }
  // Takes bounds in yuan and returns cents: Random(50, 3000) lies between 5000 and 300000.
  int64_t Random(int64_t lo_yuan, int64_t hi_yuan) { return rng_.Between(lo_yuan * 100, hi_yuan * 100); }

  // Writes one voucher: number, totals, flags, rows; counts posted amounts.
  void Post(Voucher v) {
    const int month = std::stoi(v.date.substr(4, 2));
    const int day = std::stoi(v.date.substr(6, 2));
    // Numbers restart for each type and month. For example, the third FK voucher of March gets the
    // year followed by 030003.
    const std::string number = ctx_.year + Fmt("%02d%04d", month, ++numbers_[v.type + v.date.substr(4, 2)]);
    int64_t debit = 0, credit = 0;
    for (const VoucherLine& l : v.lines) (l.direction > 0 ? debit : credit) += l.cents;
    // A receipt lists only credits and a payment only debits, with the header taking the other
    // side. So the two totals are made equal here.
    if (v.type == "SK") debit = credit;
    if (v.type == "FK") credit = debit;
    // Every other voucher must balance on its own lines; an empty voucher is refused too.
    if (debit != credit || v.lines.empty()) {
      throw Exception("Sample ledger: voucher " + v.type + number + " does not balance");
    }
    // The last days of the year are not yet posted, the very last not yet audited.
    bool audited = true, posted = true;
    // A December voucher on the 26th to 28th is audited but not posted, and one on the 29th or
    // later is neither. Closings set force_posted and are always posted.
    if (!v.force_posted && month == 12 && day >= 26) {
      posted = false;
      audited = day < 29;
    }
    // Totals are written in yuan. TA017 gets a random value from 0 to 6.
    ta_.Run(v.type, number, v.date, v.header.empty() ? std::string() : v.header, Yuan(debit), Yuan(credit),
            audited ? "Y" : "N", posted ? "Y" : "N", static_cast<int>(rng_.Between(0, 6)), ctx_.company,
            ctx_.user, v.date);
    ++counts_.vouchers;
    int order = 0;
    for (const VoucherLine& l : v.lines) {
      const std::string line_no = Fmt("%04d", ++order);
      // An old-style line stores null currency and rate and a foreign amount of 0.
      if (l.no_currency) {
        tb_.Run(v.type, number, line_no, l.direction, l.account, nullptr, Yuan(l.cents), l.summary, nullptr,
                nullptr, 0.0, l.quantity, ctx_.company, ctx_.user, v.date);
      } else {
        tb_.Run(v.type, number, line_no, l.direction, l.account, nullptr, Yuan(l.cents), l.summary,
                l.usd ? "USD" : "RMB", l.usd ? kUsdRate : 1.0, Yuan(l.usd_cents), l.quantity, ctx_.company,
                ctx_.user, v.date);
      }
      ++counts_.lines;
      // Only posted vouchers move balances, so late-December vouchers leave balance_ and the
      // period totals unchanged.
      if (posted) Move(l.account, month, l.direction, l.cents);
    }
    // The header gets the voucher total: debited on a receipt, credited on a payment.
    if (posted && !v.header.empty()) Move(v.header, month, v.type == "SK" ? 1 : -1, debit);
  }

  // Records one movement in three places: monthly debit and credit totals for WritePeriodBalances,
  // the running balance, and the current month's net that MonthEnd reads.
  void Move(const std::string& account, int month, int direction, int64_t cents) {
    auto& m = moves_[account][month];
    (direction > 0 ? m.first : m.second) += cents;
    balance_[account] += direction * cents;
    month_net_[account] += direction * cents;
  }

  static VoucherLine Debit(std::string account, int64_t cents, std::string summary) {
    return VoucherLine{std::move(account), 1, cents, 0, 0, false, false, std::move(summary)};
  }
  static VoucherLine Credit(std::string account, int64_t cents, std::string summary) {
    return VoucherLine{std::move(account), -1, cents, 0, 0, false, false, std::move(summary)};
  }
  static VoucherLine UsdLine(std::string account, int direction, int64_t usd_cents, std::string summary) {
    return VoucherLine{std::move(account), direction, UsdToCents(usd_cents), 0, usd_cents, true, false,
                       std::move(summary)};
  }
  // An unknown code is returned as its own name.
  static std::string Name(const std::string& code) {
    for (const ChartRow& row : kChart) {
      if (code == row.code) return row.name;
    }
    return code;
  }
  // %g drops trailing zeros: 2.5 gives "2.5" and 40 gives "40".
  static std::string Qty(double q) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", q);
    return buf;
  }

  void SaleInvoice(const std::string& date) {
    const Party& c = kCustomers[rng_.Index(std::size(kCustomers))];
    Voucher v{"JZ", date, "", {}};
    int64_t revenue = 0;
    const int items = static_cast<int>(rng_.Between(1, 3));
    std::vector<VoucherLine> credits;
    for (int i = 0; i < items; ++i) {
      const size_t p = rng_.Index(std::size(kProducts));
      const Product& pr = kProducts[p];
      // Accessories sell in quantities from 50 to 600, machines from 2 to 40. sold_ counts them
      // for the month's cost of sales even if the voucher ends up unposted.
      const int qty = static_cast<int>(p == 4 ? rng_.Between(50, 600) : rng_.Between(2, 40));
      const int64_t cents = Cents(qty * pr.price);
      sold_[p] += qty;
      revenue += cents;
      credits.push_back(Credit(pr.revenue, cents, std::string("销售") + pr.name + Qty(qty) + pr.unit));
    }
    const std::string summary = "销售给" + Name(c.account);
    if (c.usd) {
      // For example, revenue of 10000.00 yuan is 1208.17 dollars, which convert back to 10000.02
      // yuan. The last revenue line then grows by 2 cents and the voucher balances.
      const int64_t usd = Cents(Yuan(revenue) / kUsdRate);
      v.lines.push_back(UsdLine(c.account, 1, usd, summary + "(出口)"));
      // The revenue follows the receivable's rounded value in yuan.
      int64_t rest = v.lines[0].cents;
      for (size_t i = 0; i + 1 < credits.size(); ++i) rest -= credits[i].cents;
      credits.back().cents = rest;
      for (VoucherLine& l : credits) v.lines.push_back(l);
      balance_party_[c.account] += usd;
    } else {
      // Domestic sales add 17% output VAT, truncated to the cent; export sales carry none.
      const int64_t vat = revenue * kVatPercent / 100;
      v.lines.push_back(Debit(c.account, revenue + vat, summary));
      for (VoucherLine& l : credits) v.lines.push_back(l);
      v.lines.push_back(Credit("21710103", vat, "销项税额"));
      balance_party_[c.account] += revenue + vat;
    }
    Post(std::move(v));
  }

  void PurchaseOnCredit(const std::string& date) {
    const Party& s = kSuppliers[rng_.Index(std::size(kSuppliers))];
    Voucher v{"JZ", date, "", {}};
    int64_t cost = 0;
    const int items = static_cast<int>(rng_.Between(1, 2));
    for (int i = 0; i < items; ++i) {
      // Overseas purchases are bearings.
      const Item& m = s.usd ? kMaterials[7] : kMaterials[rng_.Index(std::size(kMaterials))];
      // Materials priced at 1000 yuan or more are bought in tenths from 1.0 to 30.0, the rest in
      // whole units from 20 to 2000.
      const double qty = m.price >= 1000 ? static_cast<double>(rng_.Between(10, 300)) / 10.0
                                         : static_cast<double>(rng_.Between(20, 2000));
      VoucherLine l =
          Debit(m.account, Cents(qty * m.price), std::string("采购") + m.name + Qty(qty) + m.unit);
      l.quantity = qty;
      cost += l.cents;
      v.lines.push_back(l);
    }
    if (s.usd) {
      // The payable's yuan value comes from the rounded dollar amount. The last material line
      // absorbs the difference so the debits match the credit.
      const int64_t usd = Cents(Yuan(cost) / kUsdRate);
      const VoucherLine payable = UsdLine(s.account, -1, usd, "应付" + Name(s.account) + "货款");
      v.lines.back().cents += payable.cents - cost;  // rounding of the conversion
      v.lines.push_back(payable);
      balance_party_[s.account] += usd;
    } else {
      const int64_t vat = cost * kVatPercent / 100;
      v.lines.push_back(Debit("21710101", vat, "进项税额"));
      v.lines.push_back(Credit(s.account, cost + vat, "应付" + Name(s.account) + "货款"));
      balance_party_[s.account] += cost + vat;
    }
    Post(std::move(v));
  }

  // Part of what a customer owes, or 0 when little is open.
  int64_t Portion(const std::string& account) {
    // Below 500000 cents nothing is paid. Otherwise the part is 30 to 80 percent of what is open,
    // rounded down to hundreds of yuan, with at least 100000 cents. For example, 1234567 open at
    // 50% gives 617283, rounded to 610000.
    int64_t open = balance_party_[account];
    if (open < 500000) return 0;
    return std::max<int64_t>(Round100(open * rng_.Between(30, 80) / 100), 100000);
  }

  void Receipt(const std::string& date) {
    const Party& c = kCustomers[rng_.Index(std::size(kCustomers))];
    const int64_t amount = Portion(c.account);
    if (amount == 0) return;
    // The open item drops as soon as the receipt is written, whether or not it is posted.
    balance_party_[c.account] -= amount;
    const std::string summary = "收到" + Name(c.account) + "货款";
    if (c.usd) {
      // Here amount is in dollar cents, and the bank header is debited with its converted yuan
      // value.
      Post(Voucher{"SK", date, "10020202", {UsdLine(c.account, -1, amount, summary)}});
    } else {
      Post(Voucher{
          "SK", date, rng_.Chance(0.7) ? "10020101" : "10020201", {Credit(c.account, amount, summary)}});
    }
  }

  void Payment(const std::string& date) {
    const Party& s = kSuppliers[rng_.Index(std::size(kSuppliers))];
    const int64_t amount = Portion(s.account);
    if (amount == 0) return;
    balance_party_[s.account] -= amount;
    const std::string summary = "支付" + Name(s.account) + "货款";
    if (s.usd) {
      Post(Voucher{"FK", date, "10020202", {UsdLine(s.account, 1, amount, summary)}});
    } else {
      Post(Voucher{"FK", date, "10020101", {Debit(s.account, amount, summary)}});
    }
  }

  void MaterialIssue(const std::string& date) {
    Voucher v{"JZ", date, "", {}};
    int64_t total = 0;
    const int items = static_cast<int>(rng_.Between(1, 3));
    std::vector<VoucherLine> credits;
    for (int i = 0; i < items; ++i) {
      const Item& m = kMaterials[rng_.Index(std::size(kMaterials))];
      const double qty = m.price >= 1000 ? static_cast<double>(rng_.Between(5, 60)) / 10.0
                                         : static_cast<double>(rng_.Between(10, 400));
      VoucherLine l =
          Credit(m.account, Cents(qty * m.price), std::string("生产领用") + m.name + Qty(qty) + m.unit);
      l.quantity = qty;
      total += l.cents;
      credits.push_back(l);
    }
    v.lines.push_back(Debit("41010101", total, "一车间领料"));
    for (VoucherLine& l : credits) v.lines.push_back(l);
    Post(std::move(v));
  }

  void ExpensePayment(const std::string& date) {
    const Expense& e = kExpenses[rng_.Index(std::size(kExpenses))];
    const int64_t amount = Random(50, e.max_yuan);
    // Amounts under 2000 yuan are paid from cash, larger ones from the bank.
    const bool cash = amount < 200000;
    Voucher v{"FK", date, cash ? "100101" : "10020101", {Debit(e.account, amount, e.summary)}};
    // A quarter of expense payments carry a second line of up to a quarter of that expense's
    // maximum.
    if (rng_.Chance(0.25)) {
      const Expense& f = kExpenses[rng_.Index(std::size(kExpenses))];
      v.lines.push_back(Debit(f.account, Random(50, f.max_yuan / 4), f.summary));
    }
    Post(std::move(v));
  }

  void CashSale(const std::string& date) {
    const int qty = static_cast<int>(rng_.Between(5, 80));
    sold_[4] += qty;
    const int64_t revenue = Cents(qty * kProducts[4].price);
    const int64_t vat = revenue * kVatPercent / 100;
    Post(Voucher{
        "SK",
        date,
        "100101",
        {Credit("510103", revenue, "零售配件" + Qty(qty) + "件"), Credit("21710103", vat, "销项税额")}});
  }

  void EmployeeAdvance(const std::string& date) {
    const char* who = kEmployees[rng_.Index(std::size(kEmployees))];
    const int64_t amount = Random(5, 30) * 10000;
    balance_party_[who] += amount;
    Post(Voucher{"FK", date, "100101", {Debit(who, amount, Name(who) + "借差旅费")}});
  }

  void AdvanceSettlement(const std::string& date) {
    const char* who = kEmployees[rng_.Index(std::size(kEmployees))];
    const int64_t open = balance_party_[who];
    // Settles only an employee with an advance open, and never more than is open.
    if (open <= 0) return;
    const int64_t spent = std::min(open, Random(300, 3000));
    balance_party_[who] -= spent;
    Post(Voucher{
        "JZ",
        date,
        "",
        {Debit("550203", spent, Name(who) + "报销差旅费"), Credit(who, spent, "冲销" + Name(who) + "借款")}});
  }

  void DailyVoucher(const std::string& date) {
    // One draw from 1 to 100 picks the kind of voucher. Out of a hundred: 18 sales, 14 purchases,
    // 14 receipts, 12 payments, 14 material issues, 14 expenses, 4 cash sales, 3 advances, 3
    // settlements, 2 bank charges, 2 cash withdrawals. Receipts, payments and settlements may
    // write nothing.
    const int64_t r = rng_.Between(1, 100);
    if (r <= 18) return SaleInvoice(date);
    if (r <= 32) return PurchaseOnCredit(date);
    if (r <= 46) return Receipt(date);
    if (r <= 58) return Payment(date);
    if (r <= 72) return MaterialIssue(date);
    if (r <= 86) return ExpensePayment(date);
    if (r <= 90) return CashSale(date);
    if (r <= 93) return EmployeeAdvance(date);
    if (r <= 96) return AdvanceSettlement(date);
    if (r <= 98) {
      return Post(Voucher{"FK", date, "10020101", {Debit("550303", Random(10, 200), "银行手续费")}});
    }
    Post(Voucher{"SK", date, "100101", {Credit("10020101", Random(20, 100) * 100, "提取现金备用")}});
  }

  // Rows a reader of the interface files must survive, on fixed days.
  void OddVouchers(int month) {
    // Fixed vouchers with unusual text or data: quotes, a tab, line breaks, and a line without
    // currency.
    const std::string y = ctx_.year;
    if (month == 2) {
      // The date of the month-end adjustment was keyed wrong and is stored as is.
      Post(
          Voucher{"JZ",
                  y + "0230",
                  "",
                  {Debit("550202", 50000, "调整二月份办公费"), Credit("219101", 50000, "调整二月份办公费")}});
    }
    if (month == 4) {
      Post(Voucher{"FK", Date(4, 30), "10020101", {Debit("2153", 1860000, "支付\"五一\"节日慰问品费用")}});
    }
    if (month == 5) {
      Post(
          Voucher{"JZ",
                  Date(5, 12),
                  "",
                  {Debit("550203", 128000, "报销差旅费\t张伟"), Credit("11330101", 128000, "冲销张伟借款")}});
      // Post does not touch the open items, so this one is cleared by hand.
      balance_party_["11330101"] -= 128000;
    }
    if (month == 6) {
      Post(Voucher{
          "SK", Date(6, 16), "10020101", {Credit("11310101", 5000000, "收到货款\r\n上海宏达机械有限公司")}});
      balance_party_["11310101"] -= 5000000;
    }
    if (month == 7) {
      VoucherLine l = Credit("1211010101", 960000, "领用钢材\n一车间");
      l.quantity = 2;
      Post(Voucher{"JZ", Date(7, 8), "", {Debit("41010101", 960000, "一车间领料"), l}});
    }
    if (month == 9) {
      VoucherLine l = Debit("130102", 86000, "支付下年度报刊费");
      l.no_currency = true;
      Post(Voucher{"FK", Date(9, 3), "100101", {l}});
    }
    // An adjustment of a type without a voucher class, every month.
    const int64_t difference = Random(100, 900);
    // Dated the 15th whatever the weekday.
    Post(Voucher{"TZ",
                 Date(month, 15),
                 "",
                 {Debit("1232", difference, "材料成本差异调整"),
                  Credit("1211010102", difference, "材料成本差异调整")}});
  }

  void MonthEnd(int month) {
    // Every closing voucher is dated the month's last day, weekend or not.
    const std::string last = Date(month, DaysInMonth(year_, month));
    auto closing = [&](std::vector<VoucherLine> lines) {
      Voucher v{"JZ", last, "", std::move(lines)};
      // Without this flag, December closings dated after the 25th would leave balances and
      // month_net_ untouched for the steps that follow.
      v.force_posted = true;
      Post(std::move(v));
    };
    // Payroll of the month, paid on the tenth of the next.
    const int64_t labour = Random(105000, 118000), shop = Random(24000, 27000), office = Random(38000, 42000);
    // The payroll credit on 215101 is what WriteMonth pays on the tenth of the next month;
    // December's payroll stays open.
    closing({Debit("41010102", labour, "分配本月工资"), Debit("410501", shop, "分配本月工资"),
             Debit("550201", office, "分配本月工资"),
             Credit("215101", labour + shop + office, "分配本月工资")});
    closing({Debit("410502", 3850000, "计提本月折旧"), Debit("550205", 620000, "计提本月折旧"),
             Credit("1502", 4470000, "计提本月折旧")});
    // Overhead of the month into production cost.
    int64_t overhead = 0;
    std::vector<VoucherLine> lines;
    // Each overhead account with a debit net for the month is emptied into 41010103. That amount
    // then counts as production cost below.
    for (const char* a : {"410501", "410502", "410503", "410504", "410505"}) {
      const int64_t net = month_net_[a];
      if (net <= 0) continue;
      lines.push_back(Credit(a, net, "结转制造费用"));
      overhead += net;
    }
    if (overhead > 0) {
      lines.insert(lines.begin(), Debit("41010103", overhead, "结转制造费用"));
      closing(std::move(lines));
    }
    // Finished goods: the month's production cost over what was made.
    int64_t produced_cost = 0;
    for (const char* a : {"41010101", "41010102", "41010103"}) produced_cost += month_net_[a];
    // For example, a production cost of 100000 cents moves 85000 to finished goods.
    produced_cost = produced_cost * 85 / 100;  // the rest stays in work in progress
    double standard = 0;
    std::vector<double> made(std::size(kProducts));
    for (size_t p = 0; p < std::size(kProducts); ++p) {
      // Each product is made in at least one unit more than was sold this month.
      made[p] = static_cast<double>(sold_[p] + rng_.Between(1, p == 4 ? 200 : 8));
      standard += made[p] * kProducts[p].cost;
    }
    if (produced_cost > 0) {
      std::vector<VoucherLine> in;
      int64_t rest = produced_cost;
      for (size_t p = 0; p < std::size(kProducts); ++p) {
        if (made[p] == 0) continue;
        // Shares the cost by standard value. With standard values of 300 and 100 yuan and 1000
        // cents to share, the products get 750 and 250.
        int64_t cents =
            static_cast<int64_t>(static_cast<double>(produced_cost) * made[p] * kProducts[p].cost / standard);
        VoucherLine l = Debit(kProducts[p].account, cents, std::string("完工入库") + kProducts[p].name);
        l.quantity = made[p];
        rest -= cents;
        in.push_back(l);
      }
      // The leftover from truncation goes to the last product.
      in.back().cents += rest;
      for (const char* a : {"41010101", "41010102", "41010103"}) {
        const int64_t share = month_net_[a] * 85 / 100;
        in.push_back(Credit(a, share, "结转完工产品成本"));
        produced_cost -= share;
      }
      // The credits are truncated one by one. Nets of 1001 and 1001 give a total of 1701 but
      // shares of 850 each, so the last credit gets the missing cent.
      in.back().cents += produced_cost;
      closing(std::move(in));
    }
    // Cost of the products sold.
    std::vector<VoucherLine> cogs;
    for (size_t p = 0; p < std::size(kProducts); ++p) {
      if (sold_[p] == 0) continue;
      // Cost of sales is taken at standard cost. sold_ is reset so the next month counts anew.
      const int64_t cents = Cents(static_cast<double>(sold_[p]) * kProducts[p].cost);
      cogs.push_back(
          Debit(kProducts[p].cost_of_sales, cents, std::string("结转销售成本") + kProducts[p].name));
      VoucherLine l = Credit(kProducts[p].account, cents, std::string("结转销售成本") + kProducts[p].name);
      l.quantity = static_cast<double>(sold_[p]);
      cogs.push_back(l);
      sold_[p] = 0;
    }
    if (!cogs.empty()) closing(std::move(cogs));
    // Surcharges on the value added tax of the month.
    const int64_t vat = -month_net_["21710103"] - month_net_["21710101"];
    if (vat > 0) {
      const int64_t city = vat * 7 / 100, edu = vat * 3 / 100;
      closing({Debit("5402", city + edu, "计提城建税及教育费附加"), Credit("217103", city, "计提城建税"),
               Credit("217601", edu, "计提教育费附加")});
    }
    // Income and expenses into the profit of the year.
    std::vector<VoucherLine> income, expense;
    int64_t income_total = 0, expense_total = 0;
    // Accounts whose code starts with 5 are taken in chart order. A credit net counts as income
    // and a debit net as expense; both are moved to 3131.
    for (const ChartRow& row : kChart) {
      const std::string code = row.code;
      if (code[0] != '5') continue;
      auto it = month_net_.find(code);
      if (it == month_net_.end() || it->second == 0) continue;
      if (it->second < 0) {
        income.push_back(Debit(code, -it->second, "结转本月收入"));
        income_total -= it->second;
      } else {
        expense.push_back(Credit(code, it->second, "结转本月成本费用"));
        expense_total += it->second;
      }
    }
    if (!income.empty()) {
      income.push_back(Credit("3131", income_total, "结转本月收入"));
      closing(std::move(income));
    }
    if (!expense.empty()) {
      expense.insert(expense.begin(), Debit("3131", expense_total, "结转本月成本费用"));
      closing(std::move(expense));
    }
  }

  void WriteMonth(int month) {
    // month_net_ holds only this month and is cleared before its first day.
    month_net_.clear();
    const int days = DaysInMonth(year_, month);
    for (int day = 1; day <= days; ++day) {
      const int weekday = Weekday(year_, month, day);
      // Weekends get no vouchers, so a wage payment or utility bill due on a Saturday or Sunday is
      // not written that month.
      if (weekday == 0 || weekday == 6) continue;
      const std::string date = Date(month, day);
      if (day == 10) {
        // Pays the whole credit balance of the wages account.
        const int64_t wages = balance_["215101"] < 0 ? -balance_["215101"] : 0;
        if (wages > 0) Post(Voucher{"FK", date, "10020101", {Debit("215101", wages, "发放上月工资")}});
      }
      if (day == 20) {
        Post(Voucher{"FK",
                     date,
                     "10020101",
                     {Debit("410503", Random(26000, 34000), "支付本月水电费"),
                      Debit("550206", Random(3000, 5000), "支付本月水电费")}});
      }
      const int n = static_cast<int>(rng_.Between(8, 12));
      for (int i = 0; i < n; ++i) DailyVoucher(date);
    }
    // The odd vouchers and closings come after the days, so the closings see every posted voucher
    // of the month.
    OddVouchers(month);
    MonthEnd(month);
  }

  void WritePeriodBalances() {
    SqliteStatement st = db_.Prepare(
        "INSERT INTO ACTMB (MB001, MB002, MB003, MB004, MB005, COMPANY, CREATOR, CREATE_DATE) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    // Both maps are ordered, so rows come by account code and then by month, each dated the
    // month's last day.
    for (const auto& [account, months] : moves_) {
      for (const auto& [month, dc] : months) {
        st.Run(account, ctx_.year, Fmt("%02d", month), Yuan(dc.first), Yuan(dc.second), ctx_.company,
               ctx_.user, Date(month, DaysInMonth(year_, month)));
        ++counts_.balances;
      }
    }
  }

  SqliteFile& db_;
  const LedgerContext& ctx_;
  const int year_;
  Prng rng_;
  SqliteStatement ta_, tb_;
  LedgerCounts counts_;
  // The key is the type plus a two-digit month, e.g. "FK03".
  std::map<std::string, int> numbers_;  // last voucher number by type and month
  // Posted debit and credit sums by account and month.
  std::map<std::string, std::map<int, std::pair<int64_t, int64_t>>> moves_;
  std::unordered_map<std::string, int64_t> balance_;        // running balance, debit positive
  std::unordered_map<std::string, int64_t> month_net_;      // movement of the current month
  // Changes as soon as a voucher is written, posted or not; dollar parties count in dollar cents.
  std::unordered_map<std::string, int64_t> balance_party_;  // open items, in the party's currency
  // Holds quantities sold per product since the last cost-of-sales closing.
  int64_t sold_[std::size(kProducts)] = {};
};

}  // namespace

LedgerCounts FillSampleLedger(SqliteFile& db, const LedgerContext& context) {
  // Each call builds a fresh generator, whose ACTTA and ACTTB statements are prepared at
  // construction, fills the whole year and returns the counts.
  return SampleLedger(db, context).Fill();
}

}  // namespace qrv
