// Back-end service objects of the application server and sibling plug-ins.
#include <exception>
#include <vector>

#include "batch/batch_module.h"
#include "batch/scoped_statement.h"
#include "batch/this_build.h"
#include "platform/env/env.h"
#include "platform/os.h"
#include "platform/plugin_library.h"
#include "platform/service_ids.h"
#include "util/lib_strs.h"

namespace qrv {

namespace {

// Reads the company's system information from a service's GetSysInfo into
// list: row 0 of the answer the item names, row 1 their values.
void ReadSysInfo(OleObject& service, const std::string& company_id, StringList& list) {
  Variant info = service.Call("GetSysInfo", {Variant(company_id)});
  if (!info.IsEmpty()) {
    for (int i = info.LowBound(2); i <= info.HighBound(2); ++i) {
      list.SetValue(info.At(0, i).AsString(), info.At(1, i).AsString());
    }
  }
}

}  // namespace

void TdmBatch::StartServices() {
  if (ThisBuild() == Build::kSecond) {
    // The variable manager supplies the system information; the tally
    // service is only started.
    if (ServiceFlags & kServiceTally) {
      try {
        if (VarServer.Empty()) VarServer = CreateOleObject(services::kVarKeepProgId);
        SysInfo = std::make_unique<StringList>();
        ReadSysInfo(VarServer, CompanyID, *SysInfo);
      } catch (...) {
        VarServer.Clear();
        AddMessage("无法启动后端变量管理员(FirmKeepS)");
      }
    }
    if (ServiceFlags & kServiceTally2) {
      try {
        if (TallyServer.Empty()) TallyServer = CreateOleObject(services::kTallyProgId);
      } catch (...) {
        TallyServer.Clear();
        AddMessage("无法启动后端柜台(Tally)");
      }
    }
  } else if (ServiceFlags & (kServiceTally | kServiceTally2)) {
    try {
      if (TallyServer.Empty()) TallyServer = CreateOleObject(services::kTallyProgId);
      SysInfo = std::make_unique<StringList>();
      if (!TallyServer.Empty()) ReadSysInfo(TallyServer, CompanyID, *SysInfo);
    } catch (...) {
      TallyServer.Clear();
      AddMessage("无法启动后端柜台(Tally)");
    }
  }
  if (ServiceFlags & kServiceTxn) {
    try {
      if (TxnServer.Empty()) TxnServer = CreateOleObject(services::kTxnManagerProgId);
    } catch (...) {
      TxnServer.Clear();
      AddMessage("无法启动后端审核员(TxnHub)");
    }
  }
  if (ServiceFlags & kServiceChecker) {
    try {
      if (CheckerServer.Empty()) CheckerServer = CreateOleObject(services::kCheckerProgId);
    } catch (...) {
      CheckerServer.Clear();
      AddMessage("无法启动后端检查员(Checker)");
    }
  }
}

void TdmBatch::StartCaseService() {
  if (!CaseKey.empty()) {
    ScopedStatement closer(*qryMain);
    // The case key is bound, never pasted into the statement.
    SetSQL(*qryMain, " SELECT * FROM QRVMC WHERE MC005=:MC005");
    ApplyTablePrefix("qryMain");
    qryMain->SetParam(0, Variant(CaseKey));
    qryMain->Open();
    if (!qryMain->Eof()) {
      CaseProgID = qryMain->FieldByName("MC003").AsString();
      CaseKey = qryMain->FieldByName("MC004").AsString();
    }
  }
  if (!TrimSpaceAndControls(CaseProgID).empty()) {
    TxnServer.Clear();
    try {
      TxnServer = CreateOleObject(CaseProgID);
    } catch (...) {
      TxnServer.Clear();
      AddMessage("无法启动个案后端审核员(" + CaseProgID + ")");
    }
  }
}

std::string TdmBatch::GetSysValue(const std::string& name) const {
  const OleObject& source = ThisBuild() == Build::kSecond ? VarServer : TallyServer;
  if (source.Empty() || !SysInfo) return std::string();
  return SysInfo->Value(name);
}

namespace {

// The sibling plug-in file in dir: the exact name first, then a name that
// differs only in letter case.
std::string FindModuleFile(const std::string& dir, const std::string& file) {
  std::string exact = dir + file;
  if (FileExists(exact)) return exact;
  std::vector<std::string> names;
  Env::Default()->GetChildren(dir, &names);
  for (const std::string& name : names) {
    if (SameText(name, file) && FileExists(dir + name)) return dir + name;
  }
  return std::string();
}

}  // namespace

bool TdmBatch::LoadServerModule(const std::string& name, std::unique_ptr<TBTSvr>& server) {
  // A module name is a code, never a path.
  if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return false;
  std::string path;
  for (const std::string& dir : WorkDLLPaths->Lines()) {
    path = FindModuleFile(dir, name + "S.so");
    if (!path.empty()) break;
  }
  if (path.empty()) return false;
  LoadedPlugin plugin;
  if (!LoadPlugin(path, plugin)) return false;
  server = std::make_unique<TBTSvr>(std::move(plugin));
  return true;
}

TBTSvr::TBTSvr(LoadedPlugin plugin) : Plugin(std::move(plugin)), Controller(Plugin.controller.get()) {}

}  // namespace qrv
