// The database session and the SQL services of the batch module: connecting
// from the server profile, the user's group, statement stamping, the table
// prefix, positional parameters, messages and counted transactions.
#include <cstdio>
#include <exception>
#include <functional>

#include "batch/batch_module.h"
#include "batch/scoped_statement.h"
#include "batch/this_build.h"
#include "platform/datetime.h"
#include "platform/ini_file.h"
#include "platform/os.h"
#include "platform/plain_names.h"
#include "platform/registry.h"
#include "profile/exposed_password.h"
#include "profile/quintor_ini.h"
#include "util/lib_strs.h"

namespace qrv {

namespace {

const char kParamsShort[] = "注意 !! Sql 参数值传不够 .....";

// The first blank-separated word of the trimmed text, in upper case.
std::string FirstWordUpper(const std::string& text) {
  std::string t = TrimSpaceAndControls(text);
  return UpperAscii(GetField(t, " ", 1));
}

// Stamp values are written between single quotes; an embedded quote is doubled
// so that a value can never end the literal early.
std::string Quoted(const std::string& value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out;
}

std::string WithTrailingSeparator(std::string dir) {
  dir = ToPlatformPath(dir);
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

constexpr char kInstallKey[] = "HKEY_LOCAL_MACHINE\\Software\\QRV\\Quintor";

// Why the server profile gave no database settings: the registry file cannot
// be read, lacks the installation key, or the key names no server path.
std::string ProfileProblem() {
  std::string problem = RegistryFileProblem();
  if (!problem.empty()) return problem;
  if (!RegistryKey::Open(kInstallKey))
    return "the registry file " + RegistryFilePath() + " has no key " + kInstallKey;
  return std::string("the key ") + kInstallKey + " of the registry file " + RegistryFilePath() +
         " names no ServerPath";
}

// Where the settings of a connection that failed came from when the profile
// file could not be read: the file looked at, and the registry value that
// led there, so that the failure of a default alias is not the whole story.
std::string UnreadProfileNote(const TQuintorIniS& ini) {
  std::string looked_at = ini.ProfileFile;
  const bool per_user = !(ini.ProfileType.empty() || ini.ProfileType == "0");
  if (per_user && ini.ProfileDir == ini.ServerPath) {
    looked_at += " (the login user's " + ini.ServerPath + "Profile/" + ini.ProfileUser +
                 "/QuintorS.ini is not there either)";
  }
  return "the server profile " + looked_at + " cannot be read: " + ini.ProfileReadProblem + " (ServerPath " +
         ini.ServerPath + " of " + kInstallKey + " in the registry file " + RegistryFilePath() +
         "); with the profile's defaults the alias '" + ini.DBSettings.At(0, 0).ToText() + "' was tried";
}

// Why the profile's database kind cannot work over the alias's driver, with
// the fix; empty when it can. The embedded SQLite driver speaks only SQLite;
// over ODBC any kind may stand behind the driver.
std::string KindMisfit(const TQuintorIniS& ini, const std::string& driver) {
  if (driver != "SQLITE" || ini.DBType == kSQLite) return std::string();
  return "the database kind MainDBType=" + ini.DBSettings.At(0, 3).ToText() + " of " + ini.ProfileFile +
         " does not fit the alias's driver SQLITE; set MainDBType=SQLITE (or give the alias an ODBC driver)";
}

}  // namespace

void TdmBatch::ConnectDatabase() {
  std::string profile_file;
  try {
    TQuintorIniS ini(ThisBuild().profile_reader);
    if (!ini.ErrorCode.empty() || ini.DBSettings.IsEmpty()) {
      if (ini.ErrorCode.empty()) ini.GetWorkDLLPaths(*WorkDLLPaths);
      dbBatch.SetNotConnectedReason(ProfileProblem());
    } else {
      ServerPath = ini.ServerPath;
      ModiPath = ServerPath + "s_Modi/";
      PkgPath = ServerPath + "s_pkg/";
      AliasName = ini.DBSettings.At(0, 0).ToText();
      if (dbBatch.Connected()) {
        dbBatch.CloseDatasets();
        dbBatch.Disconnect();
      }
      dbBatch.SetAliasName(AliasName);
      // User, password and database name, and how long to wait for the server.
      dbBatch.Params() = ini.MainSessionParams();
      DBCodePage = ini.DBCodePage;
      try {
        dbBatch.Connect();
      } catch (...) {
        if (!ini.ProfileReadProblem.empty()) {
          dbBatch.SetNotConnectedReason(UnreadProfileNote(ini) + ": " + dbBatch.NotConnectedReason());
        }
        throw;
      }
      const std::string misfit = KindMisfit(ini, dbBatch.DriverName());
      if (!misfit.empty()) {
        // Statements of another kind's dialect would fail on this driver
        // with a syntax error that names neither.
        dbBatch.Disconnect();
        dbBatch.SetNotConnectedReason(misfit);
      } else {
        if (qryMsg->Prepared()) qryMsg->Unprepare();
        qryMsg->ClearSQL();
        qryMsg->AddSQL(ReplaceAll(" Select TYPE as IDTYPE, ID as IDCODE, MSG as MSG from $$MSG" + MsgLanguage,
                                  "$$", "", true));
        qryMsg->AddSQL(" WHERE TYPE=:IDType and ID=:IDCode");
        qryMsg->Prepare();
      }
      DBType = ini.DBType;
      ini.GetWorkDLLPaths(*WorkDLLPaths);
      profile_file = ini.ProfileFile;
    }
    IniFile profile(profile_file);
    WarnIfPasswordExposed(profile);
    std::string batch_path = TrimSpaceAndControls(profile.ReadString("BATCH Setting", "BATCHPath", ""));
    LogDir = WithTrailingSeparator(batch_path);
  } catch (const std::exception& e) {
    // A failed connection shows when the first statement runs, with this
    // reason (Connect records its own).
    if (!dbBatch.Connected() && dbBatch.NotConnectedReason().empty())
      dbBatch.SetNotConnectedReason(ErrorText(e));
  } catch (...) {
    if (!dbBatch.Connected() && dbBatch.NotConnectedReason().empty()) {
      dbBatch.SetNotConnectedReason("unknown exception");
    }
  }
}

std::string TdmBatch::GetUserGroup() {
  std::string result;
  ScopedStatement closer(*qryMain);
  // The user identifier is bound, never pasted into the statement.
  SetSQL(*qryMain, " SELECT MF004 FROM $$ADMMF WHERE MF001=:MF001");
  ApplyTablePrefix("qryMain");
  qryMain->SetParam(0, Variant(UserID));
  qryMain->Open();
  qryMain->First();
  if (!qryMain->Eof()) result = qryMain->FieldByName("MF004").AsString();
  return result;
}

bool TdmBatch::SetSQL(db::Query& query, const std::string& text) {
  std::string first = FirstWordUpper(text);
  std::string new_text = text;
  if ((first.find("INSERT") != std::string::npos || first.find("UPDATE") != std::string::npos) &&
      StampStatements) {
    new_text = StampSQL(text);
  }
  query.Close();
  query.ClearSQL();
  query.AddSQL(new_text);
  query.Prepare();
  return true;
}

std::string TdmBatch::StampSQL(const std::string& text) {
  std::string company = TrimSpaceAndControls(StampCompany).empty() ? CompanyID : StampCompany;
  std::string user = TrimSpaceAndControls(StampUser).empty() ? UserID : StampUser;
  std::string group = TrimSpaceAndControls(StampGroup).empty() ? UserGroup : StampGroup;
  // The database server's time, or the run date, as the build says.
  std::string time = StampDate;
  if (TrimSpaceAndControls(time).empty()) {
    time = ThisBuild().stamp_time == StampTime::kRunDate ? RunDate : GetServerTime();
  }
  company = Quoted(company);
  user = Quoted(user);
  group = Quoted(group);
  time = Quoted(time);

  std::string t = TrimSpaceAndControls(text);
  if (FirstWordUpper(t).find("UPDATE") != std::string::npos) {
    std::string rest = t;
    std::string head = TakeToken(rest, " SET ");
    std::string table = TrimSpaceAndControls(GetField(head, " ", 2));
    const Dialect& d = dialect();
    return head + " SET COMPANY='" + company + "', MODIFIER='" + user + "', MODI_DATE='" + time + "', " +
           d.flag_before + table + d.flag_after + rest;
  }
  std::string rest = t;
  std::string head = TakeToken(rest, ")") + ",COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG)";
  std::string mid;
  std::string values = ",'" + company + "','" + user + "','" + group + "','" + time + "',1";
  if (rest.find("FROM") != std::string::npos) {
    mid = TakeToken(rest, "FROM") + values + " FROM ";
  } else {
    mid = TakeToken(rest, ")") + values + ")";
  }
  return head + mid + rest;
}

std::string TdmBatch::GetServerTime() {
  auto format = [](DateTime t) {
    DateParts p = DecodeDateTime(t);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d%03d", p.year, p.month, p.day, p.hour, p.minute,
                  p.second, p.millisecond);
    return std::string(buf);
  };
  std::string text = format(Now());
  const char* query = dialect().server_time_query;
  if (*query != '\0') {
    try {
      qryGetDay->Close();
      if (qryGetDay->SQLLineCount() != 1 || qryGetDay->SQLLine(0) != query) {
        qryGetDay->ClearSQL();
        qryGetDay->AddSQL(query);
      }
      qryGetDay->Open();
      if (!qryGetDay->Eof()) text = format(qryGetDay->FieldByName("TODAY").AsDateTime());
      qryGetDay->Close();
    } catch (...) {
      // The local time stands.
    }
  }
  RunDate = text;
  return text;
}

void TdmBatch::ApplyTablePrefix(const std::string& query_name) {
  const Dialect& d = dialect();
  std::string db = TrimSpaceAndControls(DataBaseName);
  std::string prefix;
  if (!db.empty()) {
    // The database name becomes part of every statement; only a plain
    // identifier may go there.
    if (!IsPlainIdentifier(db)) throw Exception("Invalid database name \"" + DataBaseName + "\"");
    prefix = db + CompanyTableSeparator(d.kind);
  }
  bool all = SameText(query_name, "All");
  bool attached = false;
  for (const auto& q : queries_) {
    if (!all && !SameText(q->Name(), query_name)) continue;
    for (int i = 0; i < q->SQLLineCount(); ++i) {
      const std::string& line = q->SQLLine(i);
      if (line.find("$$") == std::string::npos) continue;
      if (!attached) {
        AttachCompanyDatabase();
        attached = true;
      }
      // One replacement pass removes every marker: each search restarts at
      // the start of the line, and the prefix is a plain identifier.
      q->SetSQLLine(i, ReplaceAll(line, "$$", prefix, true));
    }
    if (!all) break;
  }
}

void TdmBatch::AttachCompanyDatabase() {
  const std::string db = TrimSpaceAndControls(DataBaseName);
  if (AttachesCompanyDatabase(dialect().kind) && !db.empty()) dbBatch.UseCompanyDatabase(db);
}

void TdmBatch::RunSessionStatement(const char* statement) {
  if (*statement == '\0') return;
  ScopedStatement closer(*qryTemp);
  qryTemp->ClearSQL();
  qryTemp->AddSQL(statement);
  qryTemp->ExecSQL();
}

void TdmBatch::StartReadSnapshot() {
  // SQLite refuses to attach a database inside a transaction.
  AttachCompanyDatabase();
  RunSessionStatement(dialect().snapshot_begin);
  try {
    dbBatch.StartTransaction();
  } catch (...) {
    EndReadSnapshot();
    throw;
  }
  read_snapshot_open_ = true;
}

void TdmBatch::EndReadSnapshot() {
  try {
    RunSessionStatement(dialect().snapshot_end);
  } catch (...) {
    // The session's later transactions stay snapshots; a write in one of
    // them fails and says why. This run's data is not touched by it.
  }
}

bool TdmBatch::OpenWithParams(db::Query& query, const Variant& values) {
  int n = query.ParamCount();
  int given = 0;
  if (values.IsArray()) {
    given = values.HighBound(1) + 1;
  }
  if (given < n) {
    // No operator sits at a server: the notice becomes a message of the run
    // and a line of its log.
    AddMessage(kParamsShort);
    WriteLog(LogText(kParamsShort));
    return false;
  }
  query.Close();
  query.Unprepare();
  for (int i = 0; i < n; ++i) {
    const Variant& v = values.At(i);
    switch (v.type()) {
      case VarType::kSmallInt:
      case VarType::kInteger:
      case VarType::kByte:
        query.SetParam(i, Variant(static_cast<int64_t>(v.int_value())));
        break;
      case VarType::kDouble:
      case VarType::kSingle:
      case VarType::kCurrency:
        query.SetParam(i, Variant(v.AsDouble()));
        break;
      case VarType::kDate:
        query.SetParam(i, v);
        break;
      default:
        query.SetParam(i, Variant(v.AsString()));
        break;
    }
  }
  if (FirstWordUpper(query.SQLText()).find("SELECT") != std::string::npos) {
    query.Open();
    query.First();
  } else {
    query.ExecSQL();
  }
  return true;
}

void TdmBatch::ReadMessage(const std::string& type, const std::string& code, std::string& text) {
  text.clear();
  qryMsg->Close();
  qryMsg->SetParam("IDType", Variant(type));
  qryMsg->SetParam("IDCode", Variant(code));
  qryMsg->Open();
  if (!qryMsg->Eof()) text = qryMsg->FieldByName("MSG").AsString();
}

void TdmBatch::LookupMessage(const std::string& type, const std::string& code, std::string& text,
                             std::string default_text) {
  default_text = TrimSpaceAndControls(default_text);
  try {
    ReadMessage(type, code, text);
    if (text.empty()) {
      text = !default_text.empty() ? default_text : "MessageType: " + type + "\r" + "MessageCode: " + code;
    }
  } catch (const std::exception& e) {
    text.clear();
    AddMessage("(" + ErrorText(e) + ")");
  } catch (...) {
    text.clear();
    AddMessage("(unknown exception)");
  }
}

bool TdmBatch::RunInTransaction(const std::function<void()>& body, bool count_commit) {
  auto rollback_quietly = [this] {
    try {
      dbBatch.Rollback();
    } catch (...) {
    }
  };
  // A transaction that cannot start is not this batch's failure: nothing was
  // done to roll back, so the exception leaves for the batch loop to report.
  // A read snapshot begun for the job's reads is this batch's transaction.
  const bool in_snapshot = read_snapshot_open_ && dbBatch.InTransaction();
  read_snapshot_open_ = false;
  if (!in_snapshot) dbBatch.StartTransaction();
  try {
    body();
    if (RollbackRequested) {
      rollback_quietly();
      if (in_snapshot) EndReadSnapshot();
      RollbackRequested = false;
      return true;
    }
    dbBatch.Commit();
    if (in_snapshot) EndReadSnapshot();
    if (count_commit) {
      ++CommitCount;
      WriteLog("Commit !!");
    }
    return true;
  } catch (...) {
    rollback_quietly();
    if (in_snapshot) EndReadSnapshot();
    // The request belonged to the batch that is now rolled back; left set, it
    // would silently roll back the next batch too.
    RollbackRequested = false;
    ++RollbackCount;
    WriteLog("RollBack !!");
    ReportCause("the batch was rolled back: " + CurrentExceptionText());
    return false;
  }
}

void TdmBatch::RunOneBatch() {
  RunInTransaction([this] { DoOneBatch(); }, CountCommits);
}

bool TdmBatch::RunSingleBatch() {
  // A single batch's commit is always counted and logged.
  return RunInTransaction([this] { DoSingleBatch(); }, true);
}

}  // namespace qrv
