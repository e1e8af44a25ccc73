// The batch phase: a loop over the rows of qryMain with one transaction per
// row, or one call of DoBatch.
#include <exception>

#include "batch/batch_module.h"
#include "batch/ui/status_form.h"
#include "util/lib_strs.h"

namespace qrv {

void TdmBatch::BatchLoop() {
  if (qryMain->SQLLineCount() == 0) {
    std::string text;
    LookupMessage("B", "100016", text, "未指定SQL命令");
    AddMessage(text);
    LookupMessage("B", "100016", text, LogText("未指定SQL命令"));
    WriteLog(text);
    // Like every batch phase, this one ends with the session closed: the
    // message query would otherwise keep its read of the system database
    // open for as long as the module lives.
    dbBatch.Disconnect();
    return;
  }
  std::exception_ptr failure;
  try {
    qryMain->Open();
    qryMain->FetchAll();
    qryMain->First();
    BeforeAllBatch();
    if (qryMain->Eof()) {
      std::string text;
      LookupMessage("B", "100017", text, "无符合的信息!!");
      AddMessage(text);
      LookupMessage("B", "100017", text, LogText("无符合的信息!!"));
      WriteLog(text);
    } else {
      frmStatus->Start("B", QueueID, 0, qryMain->RecordCount());
      while (!qryMain->Eof()) {
        frmStatus->Step();
        if (IsKeyEmpty(*qryMain, KeyFields)) {
          qryMain->Next();
          continue;
        }
        try {
          if (BeforeOneBatch()) {
            RunOneBatch();
            AfterOneBatch();
          }
        } catch (...) {
          WriteLog("BeforeOneBatch or AfterOneBatch Error!!");
          ReportCause("a batch failed: " + CurrentExceptionText());
        }
        if (AdvanceRow) qryMain->Next();
      }
      AfterAllBatch();
    }
  } catch (...) {
    failure = std::current_exception();
  }
  qryMain->Close();
  dbBatch.Disconnect();
  if (failure) std::rethrow_exception(failure);
}

void TdmBatch::RunNoLoop() {
  std::exception_ptr failure;
  try {
    BeforeAllBatch();
    DoBatch();
    AfterAllBatch();
  } catch (...) {
    failure = std::current_exception();
  }
  dbBatch.Disconnect();
  if (failure) std::rethrow_exception(failure);
}

void TdmBatch::ShowWork(const WorkDetail& detail) {
  if (frmStatus) frmStatus->ShowDetail(detail);
}

bool TdmBatch::WorkShown() const { return frmStatus && frmStatus->DetailShown(); }

bool TdmBatch::IsKeyEmpty(db::Query& query, const std::string& key_fields) {
  if (key_fields.empty()) return false;
  std::string rest = key_fields;
  while (!rest.empty()) {
    std::string name = TakeToken(rest, ",");
    db::Field field = query.FieldByName(TrimSpaceAndControls(name));
    if (field.IsNull() || TrimSpaceAndControls(field.AsString()).empty()) return true;
  }
  return false;
}

}  // namespace qrv
