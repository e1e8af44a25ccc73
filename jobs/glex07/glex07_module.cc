// The export job's hooks: parameters, year and periods, statements, output
// directory, label map, the writer sequence and its outcome, and the failure
// path that all four writers share.
#include "jobs/glex07/glex07_module.h"

#include <chrono>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <span>

#include "batch/this_build.h"
#include "jobs/glex07/account_directions.h"
#include "jobs/glex07/account_writer.h"
#include "jobs/glex07/balance_period.h"
#include "jobs/glex07/glex07_sql.h"
#include "jobs/glex07/log_entry_writer.h"
#include "jobs/glex07/opening_balance_writer.h"
#include "jobs/glex07/voucher_writer.h"
#include "platform/codepage.h"
#include "platform/os.h"
#include "platform/plain_names.h"
#include "platform/printable_text.h"
#include "platform/string_list.h"
#include "util/conditions.h"

namespace qrv {

using glex07::StatementsFor;

namespace {

// A period number: MH002 read as a decimal integer, written without leading
// zeros; a text that is not a number gives 0.
std::string PeriodNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i >= text.size()) return "0";
  long long v = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return "0";
    v = v * 10 + (c - '0');
    if (v > 2147483647LL + (negative ? 1 : 0)) return "0";
  }
  return std::to_string(negative ? -v : v);
}

// The encoder of the data code page; null when this system cannot write that
// page (the writers then report it), so positions fall back to UTF-8 bytes.
const CodePageEncoder* DataEncoder(const std::string& code_page) {
  try {
    return &CodePageEncoder::For(code_page);
  } catch (const std::exception&) {
    return nullptr;
  }
}

// How long a run waits for the output directory while another run writes
// into it: QRV_OUTPUT_LOCK_WAIT seconds, 60 by default.
std::chrono::milliseconds OutputLockWait() {
  const char* text = std::getenv("QRV_OUTPUT_LOCK_WAIT");
  if (text != nullptr && *text != '\0') {
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    if (*end == '\0' && seconds >= 0 && seconds <= 86400) {
      return std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
    }
  }
  return std::chrono::seconds(60);
}

// The run log's entry writer over the module's streamed log lines.
class RunLogEntries final : public glex07::LogEntryWriter {
 public:
  explicit RunLogEntries(TdmBatch& module) : module_(module) {}
  void Begin(std::string_view text) override { module_.BeginLogLine(text); }
  void Append(std::string_view text) override {
    if (module_.LogEnabled) module_.AppendLogLine(text);
  }
  void End(std::string_view text) override { module_.EndLogLine(text); }
  void Cancel() override { module_.CancelLogLine(); }

 private:
  TdmBatch& module_;
};

}  // namespace

TdmGlex07::TdmGlex07() {
  qryCMSML = &AddQuery("qryCMSML");
  qryACTMA = &AddQuery("qryACTMA");
  qryACTMA1 = &AddQuery("qryACTMA1");
  qryACTMA2 = &AddQuery("qryACTMA2");
  qryMA019 = &AddQuery("qryMA019");
  qryACTTA = &AddQuery("qryACTTA");
  qryACTMATemp = &AddQuery("qryACTMATemp");
  qryTB010 = &AddQuery("qryTB010");
}

void TdmGlex07::InitBatch() {
  TdmBatch::InitBatch();
  SetBatchID("GLEX07");
  ServiceFlags |= kServiceTally;
  Labels.Clear();
}

bool TdmGlex07::CheckJobParams() {
  if (!TdmBatch::CheckJobParams()) return false;
  try {
    DescriptionFile = GetVarParam(JobParams, 1, -1, -1);
    OrgCode = GetVarParam(JobParams, 2, -1, -1);
    SoftwareVersion = GetVarParam(JobParams, 3, -1, -1);
    AccountFile = GetVarParam(JobParams, 4, -1, -1);
    OpeningBalanceFile = GetVarParam(JobParams, 5, -1, -1);
    // The statements compare the year with text columns, so it is bound as
    // text whatever type the entry gave it (a number 2003.0 reads "2003").
    AccountingYear = Variant(GetVarParam(JobParams, 6, -1, -1).AsString());
    VoucherFile = GetVarParam(JobParams, 7, -1, -1);
    VoucherDateRange = GetVarParam(JobParams, 8, -1, -1);
    if (!CheckFileNames()) return false;
    // The export reads one snapshot: the periods, the label map and the four
    // files agree even while others post vouchers and open accounts.
    try {
      StartReadSnapshot();
    } catch (...) {
      ReportCause("cannot begin the read snapshot: " + CurrentExceptionText());
      throw;
    }
    ResolvePeriods();
  } catch (...) {
    return false;
  }
  return true;
}

void TdmGlex07::ResolvePeriods() {
  const std::string year = AccountingYear.AsString();
  YearStartDate.clear();
  OpenTemp(glex07::kYearStartStatement, {year});
  if (!qryTemp->Eof()) YearStartDate = qryTemp->FieldByName("MG002").AsString();

  CurrentPeriodStart.clear();
  OpenTemp(glex07::kCurrentPeriodStatement, {year, GetSysValue("SYS015")});
  if (!qryTemp->Eof()) CurrentPeriodStart = qryTemp->FieldByName("MH003").AsString();

  ReadPeriodLines(year);
}

void TdmGlex07::OpenTemp(const std::string& statement, std::initializer_list<std::string> values) {
  qryTemp->Close();
  qryTemp->ClearSQL();
  qryTemp->AddSQL(statement);
  ApplyTablePrefix("qryTemp");
  int i = 0;
  for (const std::string& value : values) qryTemp->SetParam(i++, Variant(value));
  qryTemp->Open();
}

void TdmGlex07::ReadPeriodLines(const std::string& year) {
  PeriodLines.clear();
  refused_period_value_.clear();
  OpenTemp(StatementsFor(DBType).periods, {year});
  const CodePageEncoder* encoder = DataEncoder(DBCodePage);
  const int f_period = qryTemp->FieldIndex("MH002");
  const int f_start = qryTemp->FieldIndex("MH003");
  const int f_end = qryTemp->FieldIndex("MH004");
  for (; !qryTemp->Eof(); qryTemp->Next()) {
    AppendPeriodLine(qryTemp->FieldAt(f_period).AsString(), qryTemp->FieldAt(f_start).AsString(),
                     qryTemp->FieldAt(f_end).AsString(), encoder);
  }
  qryTemp->Close();
}

void TdmGlex07::AppendPeriodLine(const std::string& period, const std::string& start, const std::string& end,
                                 const CodePageEncoder* encoder) {
  // Characters 5 to 8 of the start date, counted in the code page's bytes.
  const size_t from = CodePageOffset(start, 4, encoder);
  const std::string_view month_day(start.data() + from, CodePageOffset(start, 8, encoder) - from);
  // A value holding a line break would add lines to the description file;
  // its writer refuses the first such value.
  for (const auto& [column, value] :
       {std::pair{"MH003", month_day}, std::pair{"MH004", std::string_view(end)}}) {
    if (refused_period_value_.empty() && value.find_first_of("\r\n") != std::string_view::npos) {
      refused_period_value_ =
          std::string("期间 (") + column + " of ACTMH, period " + VisibleText(period) + ")";
    }
  }
  PeriodLines += "期间=";
  PeriodLines += PeriodNumber(period);
  PeriodLines += ',';
  PeriodLines += month_day;
  PeriodLines += ',';
  PeriodLines += end;
  PeriodLines += ",1\r\n";
}

void TdmGlex07::PrepareBatch() {
  TdmBatch::PrepareBatch();
  LoopMode = true;
  const glex07::ExportStatements& sql = StatementsFor(DBType);
  SetSQL(*qryMain, glex07::kMainStatement);
  SetSQL(*qryCMSML, glex07::kCompanyStatement);
  SetSQL(*qryACTMA, glex07::kMaxLevelStatement);
  SetSQL(*qryACTMATemp, sql.account_tree);
  SetSQL(*qryACTMA1, sql.account_list);
  SetSQL(*qryACTMA2, sql.balance);
  SetSQL(*qryMA019, glex07::kDirectionsStatement);
  if (sql.summary_of_line.empty()) {
    qryTB010->ClearSQL();
  } else {
    SetSQL(*qryTB010, sql.summary_of_line);
  }
  std::string where = sql.voucher_where;
  std::string count_where = sql.voucher_count_where;
  std::string fragment;
  AddWhereCondition(where, "TA003", VoucherDateRange, 1, fragment);
  AddWhereCondition(count_where, "TA003", VoucherDateRange, 1, fragment);
  SetSQL(*qryACTTA, sql.voucher_select + where + sql.voucher_order);
  VoucherCountSQL = "SELECT COUNT(*) AS N FROM (" + sql.voucher_select + count_where + ") V";
}

void TdmGlex07::BeforeAllBatch() {
  TdmBatch::BeforeAllBatch();
  outputs_.reset();
  // The user identifier names a directory below S_DATA; it must not lead
  // anywhere else.
  if (!IsPlainFileName(UserID)) {
    throw Exception("The user identifier \"" + UserID + "\" cannot name an output directory");
  }
  OutputDir = ServerPath + "S_DATA/" + UserID + "/";
  ForceDirectories(OutputDir);  // a failure shows as a failed save of the first file
  BuildLabels();
}

void TdmGlex07::BuildLabels() {
  qryACTMATemp->Open();
  const CodePageEncoder* encoder = DataEncoder(DBCodePage);
  int fa = qryACTMATemp->FieldIndex("AMA001");
  int fb = qryACTMATemp->FieldIndex("BMA001");
  while (!qryACTMATemp->Eof()) {
    Labels.AddTreeRow(qryACTMATemp->FieldAt(fa).AsString(), qryACTMATemp->FieldAt(fb).AsString(), encoder);
    qryACTMATemp->Next();
  }
  qryACTMATemp->Close();
}

bool TdmGlex07::DoOneBatch() {
  TdmBatch::DoOneBatch();
  // The writers in their order, each only when the one before succeeded:
  // the description writer sets MaxLevel, which the account writer needs.
  ExportOk = TakeOutputDir() && Write(DescriptionFile, &TdmGlex07::RunDescriptionWriter) &&
             Write(AccountFile, &TdmGlex07::RunAccountWriter) &&
             Write(OpeningBalanceFile, &TdmGlex07::RunOpeningBalanceWriter) &&
             Write(VoucherFile, &TdmGlex07::RunVoucherWriter);
  // The four files go in place together, and only when every writer
  // succeeded: after a failure the directory keeps the previous complete
  // set, never the new files of the writers before the failed one beside
  // older ones (the temporary files go with the set).
  if (ExportOk && !CommitFiles()) ExportOk = false;
  outputs_.reset();  // releases the directory
  return ExportOk;
}

// ---- the writers --------------------------------------------------------------

bool TdmGlex07::Write(const Variant& file_name, RunWriter run_writer) {
  ShowWork({file_name.ToText()});
  try {
    RunLogEntries log(*this);
    const glex07::ExportTarget target(*outputs_, log, CodePageEncoder::For(DBCodePage),
                                      [this](std::string_view text) { return FixedText(text); });
    (this->*run_writer)(target);
    return true;
  } catch (...) {
    return Fail();
  }
}

void TdmGlex07::RunDescriptionWriter(const glex07::ExportTarget& target) {
  const Variant none;
  OpenWithParams(*qryCMSML, none);
  OpenWithParams(*qryACTMA, none);
  glex07::DescriptionWriter writer(*qryCMSML, *qryACTMA, ValuesForDescription());
  writer.Write(target, DescriptionFile.AsString(), MaxLevel);
}

glex07::DescriptionValues TdmGlex07::ValuesForDescription() const {
  glex07::DescriptionValues v;
  v.accounting_year = AccountingYear.AsString();
  v.org_code = OrgCode.AsString();
  v.software_version = SoftwareVersion.AsString();
  v.account_file = AccountFile.AsString();
  v.balance_file = OpeningBalanceFile.AsString();
  v.voucher_file = VoucherFile.AsString();
  v.sys016 = GetSysValue("SYS016");
  v.year_start = YearStartDate;
  v.current_period_start = CurrentPeriodStart;
  v.period_lines = PeriodLines;
  v.refused_period_value = refused_period_value_;
  return v;
}

void TdmGlex07::RunAccountWriter(const glex07::ExportTarget& target) {
  OpenWithParams(*qryACTMA1, Variant());
  glex07::AccountWriter writer(*qryACTMA1, Labels, MaxLevel);
  writer.Write(target, AccountFile.AsString());
}

void TdmGlex07::RunOpeningBalanceWriter(const glex07::ExportTarget& target) {
  // The directions of the chart first, so that no two results are read at
  // once (a server connection streams one result at a time).
  glex07::AccountDirections directions;
  OpenWithParams(*qryMA019, Variant());
  directions.Read(*qryMA019);
  qryMA019->Close();
  OpenWithParams(*qryACTMA2, glex07::OpeningBalanceParams(ThisBuild().opening_balances, AccountingYear,
                                                          GetSysValue("SYS016")));
  glex07::OpeningBalanceWriter writer(*qryACTMA2, directions, Labels);
  writer.Write(target, OpeningBalanceFile.AsString());
}

void TdmGlex07::RunVoucherWriter(const glex07::ExportTarget& target) {
  // Counted before the statement opens: a server connection streams one
  // result at a time.
  const int64_t total = VoucherRowsToShow();
  std::span<const std::string_view> class_runs;
  if (StatementsFor(DBType).vouchers_by_class) {
    class_runs = glex07::kClassesWithRecords;
  } else {
    OpenWithParams(*qryACTTA, Variant());
  }
  glex07::VoucherWriter writer(*qryACTTA, class_runs, *qryTB010, Labels);
  writer.Write(target, VoucherFile.AsString(), [this, total](int64_t rows) { ShowVoucherRows(rows, total); });
}

// ---- progress -----------------------------------------------------------------

int64_t TdmGlex07::VoucherRowsToShow() {
  if (!WorkShown()) return -1;
  // Only a courtesy for the progress line: a count that fails shows no total.
  try {
    OpenTemp(VoucherCountSQL, {});
    const int64_t n = qryTemp->Eof() ? 0 : qryTemp->FieldByName("N").AsInteger();
    qryTemp->Close();
    return n;
  } catch (const std::exception&) {
    qryTemp->Close();
    return -1;
  }
}

void TdmGlex07::ShowVoucherRows(int64_t rows, int64_t total) {
  ShowWork({VoucherFile.ToText(), rows, total});
}

void TdmGlex07::AfterAllBatch() {
  TdmBatch::AfterAllBatch();
  if (!ExportOk) CommitCount = 0;
}

// ---- outcome ------------------------------------------------------------------

bool TdmGlex07::Fail() {
  // Called from a writer's exception handler, the failure says why on a line
  // of its own first (the system's reason, e.g. "Is a directory"). Outside a
  // handler the writer has logged its reason itself.
  if (const std::string reason = CurrentExceptionText(); !reason.empty()) {
    WriteLog(reason);
    ReportCause(reason);
  }
  WriteLog("Save TXT File Error !");
  std::string text;
  LookupMessage("B", "100050", text, "");
  AddMessage(text);
  CommitCount = 0;
  return false;
}

bool TdmGlex07::TakeOutputDir() {
  try {
    const std::vector<std::string> names = {DescriptionFile.AsString(), AccountFile.AsString(),
                                            OpeningBalanceFile.AsString(), VoucherFile.AsString()};
    outputs_ = std::make_unique<glex07::OutputSet>(OutputDir, names, OutputLockWait());
  } catch (const std::exception& e) {
    AddMessage(e.what());
    return Fail();  // logs the reason first
  }
  return true;
}

bool TdmGlex07::CommitFiles() {
  try {
    outputs_->Commit();
  } catch (...) {
    return Fail();  // logs the reason first
  }
  return true;
}

bool TdmGlex07::CheckFileNames() {
  struct Named {
    const char* what;
    std::string name;
  };
  const Named files[] = {{"description file", DescriptionFile.AsString()},
                         {"account file", AccountFile.AsString()},
                         {"opening-balance file", OpeningBalanceFile.AsString()},
                         {"voucher file", VoucherFile.AsString()}};
  auto refuse = [this](const std::string& text) {
    AddMessage(text);
    ReportCause(text);
    return false;
  };
  for (const Named& f : files) {
    if (IsPlainFileName(f.name)) continue;
    return refuse(
        std::string("The ") + f.what + " name \"" + VisibleText(f.name) +
        "\" does not name a file in the output directory: a name must not be empty, \".\" or \"..\", nor "
        "hold \"/\", \"\\\", NUL, CR or LF");
  }
  for (size_t i = 0; i < std::size(files); ++i) {
    for (size_t j = i + 1; j < std::size(files); ++j) {
      if (!SameText(files[i].name, files[j].name)) continue;
      return refuse(std::string("The ") + files[i].what + " \"" + VisibleText(files[i].name) + "\" and the " +
                    files[j].what + " \"" + VisibleText(files[j].name) +
                    "\" name the same file; each file needs a name of its own");
    }
  }
  return true;
}

}  // namespace qrv
