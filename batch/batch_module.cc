// The run template, parameter intake, messages and the default checks.
#include "batch/batch_module.h"

#include <cstdio>
#include <exception>

#include "batch/this_build.h"
#include "batch/ui/progress_sink.h"
#include "batch/ui/status_form.h"
#include "batch/ui/window_progress.h"
#include "codepage/translator.h"  // the fixed-text translator is released with the module
#include "platform/datetime.h"
#include "platform/printable_text.h"
#include "util/lib_strs.h"

namespace qrv {

TdmBatch::TdmBatch() : RunLog(*this, DBCodePage, [this](const std::string& cause) { ReportCause(cause); }) {
  progress_sink_factory = [] { return MakeProgressSink(ThisBuild().ProgressWindow()); };
}

TdmBatch::~TdmBatch() {
  // The destruction handler: system information and work directories, then
  // the service holders in every case. The parts go after the module's own
  // members: the log (and its temporary file), then the queries before their
  // session.
  SysInfo.reset();
  WorkDLLPaths.reset();
  TallyServer.Clear();
  CheckerServer.Clear();
  TxnServer.Clear();
  VarServer.Clear();
  frmStatus.reset();
}

void TdmBatch::SetBatchID(const std::string& text) { BatchID = TrimSpaceAndControls(text); }
void TdmBatch::SetQueueID(const std::string& text) { QueueID = TrimSpaceAndControls(text); }

void TdmBatch::SetCompanyID(const std::string& text) {
  CompanyID = text;
  WorkDLLPaths = std::make_unique<StringList>();
  ConnectDatabase();
}

void TdmBatch::AddMessage(const std::string& text) {
  std::string t = TrimSpaceAndControls(text);
  if (t.empty()) {
    ResultText.clear();
    MessageText.clear();
    return;
  }
  ResultText += "E;-1; ";
  if (MessageText.find(t) == std::string::npos) {
    MessageText += t;
    MessageText += "; ";
  }
}

void TdmBatch::ReportCause(const std::string& text) { failure_causes_.push_back(text); }

void TdmBatch::WriteFailureCauses() const {
  // One line each, whatever the cause holds.
  constexpr size_t kMaxChars = 4000;
  for (const std::string& cause : failure_causes_) {
    std::fprintf(stderr, "%s: %s\n", BatchID.c_str(), VisibleText(cause, kMaxChars).c_str());
  }
  std::fflush(stderr);
}

void TdmBatch::Run(const Variant& params) {
  ResetRun();
  TakeParameters(params);

  // The run template; its exceptions end the run here.
  InitBatch();
  StartServices();
  bool gate_open = false;
  if (CheckParams() && CheckJobParams()) {
    StartCaseService();
    OpenLog();
    PrepareBatch();
    ApplyTablePrefix("All");
    gate_open = true;
  }

  // The progress window.
  std::unique_ptr<ProgressSink> sink;
  if (progress_sink_factory) sink = progress_sink_factory();
  frmStatus = std::make_unique<TfrmStatus>(std::move(sink));

  std::exception_ptr failure = RunBatchPhase(gate_open);
  CloseRun();
  if (failure) std::rethrow_exception(failure);
}

void TdmBatch::ResetRun() {
  MsgLanguage = "CHT";
  StampStatements = true;
  CountCommits = false;
  CommitCount = 0;
  RollbackCount = 0;
  AddMessage("");
  LoopMode = true;
  KeyFields.clear();
  RunDate = FormatYYYYMMDD(Now());
  LogDir.clear();
  failure_causes_.clear();
  // A buffer left by a run that ended in an exception must not leak into
  // this run's log.
  ResetLog();
}

void TdmBatch::TakeParameters(const Variant& params) {
  SetQueueID(params.At(0).AsString());
  SetCompanyID(params.At(1).AsString());
  UserID = params.At(2).AsString();
  JobParams = params.At(3);
  DataBaseName = params.At(4).AsString();
  LogSuffix = params.At(5).AsString();

  // Stamp overrides and the user's group.
  StampCompany.clear();
  StampUser.clear();
  StampGroup.clear();
  UserGroup = GetUserGroup();

  RollbackRequested = false;
  AdvanceRow = true;
  CaseKey.clear();
  CaseProgID.clear();
  SQLVersion.clear();
}

std::exception_ptr TdmBatch::RunBatchPhase(bool gate_open) {
  // With the gate closed the job was never prepared, so there is nothing
  // sound to loop over: the phase is skipped and only the session is closed.
  try {
    if (!gate_open) {
      dbBatch.Disconnect();
    } else if (LoopMode) {
      BatchLoop();
    } else {
      RunNoLoop();
    }
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

void TdmBatch::CloseRun() {
  frmStatus.reset();
  AddMessage("Commits: " + std::to_string(CommitCount) +
             " Records, RollBacks: " + std::to_string(RollbackCount) + " Records");
  WriteLog(std::string(69, '='));
  WriteLog(MessageText);
  if (!SaveLog()) AddMessage("Write To LogFile Error!!");
  WriteFailureCauses();
}

void TdmBatch::InitBatch() {
  try {
    int h = JobParams.HighBound(1);
    std::string reserved = TrimSpaceAndControls(JobParams.At(h).AsString());
    (void)reserved;  // reserved for the framework; read so that a bad element turns the log off
    LogEnabled = TrimSpaceAndControls(JobParams.At(h - 1).AsString()) != "N";
  } catch (...) {
    LogEnabled = false;
  }
  ServiceFlags = 0;
}

bool TdmBatch::CheckParams() {
  struct Required {
    const std::string& value;
    const char* message;
  };
  const Required required[] = {
      {UserID, "No UserID !!"},   {DataBaseName, "No DataBaseName !!"}, {CompanyID, "No CompanyID !!"},
      {BatchID, "No BatchID !!"}, {QueueID, "No QueueID !!"},
  };
  for (const Required& r : required) {
    if (r.value.empty()) {
      AddMessage(r.message);
      WriteLog(r.message);
    }
  }
  // The user identifier is shown in messages and names the user's files: a
  // character that does not show as itself (a NUL, a bidirectional control)
  // would disguise it.
  if (const size_t bad = FindNonPrinting(UserID); bad != std::string::npos) {
    const std::string message = "The user identifier " + QuoteText(UserID) + " holds " +
                                NameCharacterAt(UserID, bad) + ", a character that does not show as itself";
    AddMessage(message);
    WriteLog(message);
  }
  ReadServerVersion();
  return MessageText.empty();
}

void TdmBatch::ReadServerVersion() {
  const char* version_query = dialect().version_query;
  if (*version_query == '\0') return;
  try {
    qryMain->Close();
    qryMain->ClearSQL();
    qryMain->AddSQL(version_query);
    qryMain->Open();
    qryMain->First();
    if (!qryMain->Eof()) {
      SQLVersion = qryMain->FieldByName("SQLVERSION").AsString();
      if (SQLVersion.find(" 6.50") != std::string::npos) {
        SQLVersion = "6.5";
      } else if (SQLVersion.find(" 7.00") != std::string::npos) {
        SQLVersion = "7.0";
      } else {
        SQLVersion = "8.0";
      }
    }
  } catch (...) {
    AddMessage("Can not find @@version !!");
    WriteLog("Can not find @@version  !!");
  }
}

bool TdmBatch::BeforeOneBatch() {
  CountCommits = true;
  AdvanceRow = true;
  return true;
}

}  // namespace qrv
