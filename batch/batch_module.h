// TdmBatch: the batch data module every batch job derives from.
//
// A job class overrides the virtual hooks and inherits the rest: intake of the
// host's parameter array, the run template (Run), the result and message
// texts the host reads, the HTML run log, one database session with its
// queries and SQL services, the back-end service objects and the batch phase
// with its progress window.
//
// Ownership: the module owns its session, its queries (in creation order, the
// order ApplyTablePrefix walks), its log buffer, its progress window and its
// service holders. One module runs on one thread at a time; it may run
// several times (each Run resets the run state).
#ifndef QRV_BATCH_BATCH_MODULE_H_
#define QRV_BATCH_BATCH_MODULE_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "batch/dialect.h"
#include "platform/automation.h"
#include "platform/db/database.h"
#include "platform/plugin_library.h"
#include "platform/string_list.h"
#include "platform/variant.h"

namespace qrv {

class TfrmStatus;
class ProgressSink;
class TempFile;
class TBTSvr;
class TDLLBaseSvrController;
class TTranslator;

// Bits of TdmBatch::ServiceFlags.
enum ServiceBits : unsigned {
  kServiceTally = 1,
  kServiceTally2 = 2,
  kServiceChecker = 4,
  kServiceTxn = 8,
};

class TdmBatch {
 public:
  TdmBatch();
  virtual ~TdmBatch();
  TdmBatch(const TdmBatch&) = delete;
  TdmBatch& operator=(const TdmBatch&) = delete;

  // One whole run with the host's parameter array (elements 0..5).
  // Exceptions the run does not catch leave Run.
  void Run(const Variant& params);

  // Adds one message: an entry "E;-1; " to ResultText and, when not already
  // contained, the trimmed text + "; " to MessageText. An empty (trimmed)
  // text clears both.
  void AddMessage(const std::string& text);
  // One line of the run log; dropped when the log is off or not open.
  void WriteLog(std::string text);

  // A fixed text of the files and the run log (written in Simplified
  // characters) in the script of the data code page: Traditional for "950",
  // through the language library (second build: the language object
  // "LingoS.Class1"); unchanged otherwise. When the library
  // cannot be loaded or cannot convert, logs the reason and raises it.
  std::string FixedText(std::string_view simplified);
  // As FixedText, for a text of the run log only: on failure the text comes
  // back unchanged (the run log writes what its code page cannot hold as
  // character references, so it never fails).
  std::string LogText(std::string_view simplified);

  void SetBatchID(const std::string& text);
  void SetQueueID(const std::string& text);
  // Sets CompanyID and connects the session from the server profile.
  void SetCompanyID(const std::string& text);

  // ---- SQL services --------------------------------------------------------
  void ConnectDatabase();
  std::string GetUserGroup();
  std::string StampSQL(const std::string& text);
  std::string GetServerTime();
  // Replaces "$$" in the statements of the named query, or of all queries
  // for "All". Raises for a database name that is not a plain identifier.
  void ApplyTablePrefix(const std::string& query_name);
  void ReadMessage(const std::string& type, const std::string& code, std::string& text);
  void LookupMessage(const std::string& type, const std::string& code, std::string& text,
                     std::string default_text);
  // The value of a system-information item; empty without the service that
  // supplies it (the tally service; in the second build the variable manager).
  std::string GetSysValue(const std::string& name) const;

  // ---- batch phase ---------------------------------------------------------
  void BatchLoop();
  void RunNoLoop();
  bool IsKeyEmpty(db::Query& query, const std::string& key_fields);
  // The work within the current batch row, shown beside the progress gauge
  // (e.g. the file being written and its lines so far). A no-op outside the
  // batch phase.
  void ShowWork(const std::string& detail);
  // Whether ShowWork is shown anywhere; work done only for it can be skipped
  // otherwise.
  bool WorkShown() const;

  // ---- virtual operations, in slot order -----------------------------------
  virtual void BeforeAllBatch() {}
  virtual void AfterAllBatch() {}
  virtual void PrepareBatch() {}
  virtual bool BeforeOneBatch();
  virtual void RunOneBatch();
  virtual void AfterOneBatch() {}
  virtual bool DoOneBatch() { return false; }
  virtual void DoSingleBatch() {}
  virtual bool RunSingleBatch();
  virtual void DoBatch() {}
  virtual bool CheckJobParams() { return true; }
  virtual bool SetSQL(db::Query& query, const std::string& text);
  virtual bool OpenWithParams(db::Query& query, const Variant& values);
  virtual bool LoadServerModule(const std::string& name, std::unique_ptr<TBTSvr>& server);
  virtual void InitBatch();
  virtual void StartServices();
  virtual void StartCaseService();
  virtual bool CheckParams();

  // ---- the run log ---------------------------------------------------------
  void OpenLog();
  // Writes the log file; false when it could not be written.
  bool SaveLog();
  // The log file of this run: LogDir + QueueID + LogSuffix + ".htm".
  std::string LogFileName() const;
  // A long log line written in pieces as they are made, so that it is never
  // held whole in memory: BeginLogLine, AppendLogLine any number of times,
  // then EndLogLine (the line is complete) or CancelLogLine (the log is as if
  // the line had never begun). The pieces go to the log's temporary file,
  // which SaveLog renames into place; lines written with WriteLog keep their
  // order around it. No WriteLog while a line is open. Nothing happens when
  // the log is off or not open.
  void BeginLogLine(std::string_view text);
  void AppendLogLine(std::string_view text);
  void EndLogLine(std::string_view text);
  void CancelLogLine();

  // ---- components ----------------------------------------------------------
  db::Session dbBatch;
  db::Query* qryMain = nullptr;
  db::Query* qryOther = nullptr;
  db::Query* qryTemp = nullptr;
  db::Query* qryMsg = nullptr;
  db::Query* qryGetDay = nullptr;
  // Creates a query on the module's session; the module owns it.
  db::Query& AddQuery(const std::string& name);
  const std::vector<std::unique_ptr<db::Query>>& Queries() const { return queries_; }
  const Dialect& dialect() const { return DialectFor(DBType); }

  // ---- run state -------------------------------------------------------------
  std::string QueueID, CompanyID, UserID, DataBaseName, LogSuffix, BatchID, UserGroup;
  Variant JobParams;
  std::string MsgLanguage = "CHT";
  std::string RunDate;
  std::string ResultText, MessageText;
  int64_t CommitCount = 0;
  int64_t RollbackCount = 0;
  bool CountCommits = false;
  bool StampStatements = true;
  bool LoopMode = true;
  bool AdvanceRow = true;
  bool RollbackRequested = false;
  std::string KeyFields;
  bool LogEnabled = false;
  std::unique_ptr<StringList> LogLines;
  std::string LogDir;
  int DBType = 0;
  std::string SQLVersion;
  std::string AliasName, ServerPath, ModiPath, PkgPath;
  std::unique_ptr<StringList> WorkDLLPaths;
  std::string StampCompany, StampUser, StampGroup, StampDate;
  unsigned ServiceFlags = 0;
  std::string CaseKey, CaseProgID;
  OleObject TallyServer, CheckerServer, TxnServer;
  OleObject VarServer;  // the second build's variable manager
  std::unique_ptr<StringList> SysInfo;
  std::unique_ptr<TfrmStatus> frmStatus;
  std::string DBCodePage = "936";  // data code page of the run log

  // Where the progress window shows itself; by default a line on a terminal.
  std::function<std::unique_ptr<ProgressSink>()> progress_sink_factory;

 protected:
  // Runs body in a transaction: commits (counting and logging the commit when
  // count_commit), or rolls back silently when the batch asks for it, or
  // rolls back, counts and logs after a failure of any kind. False after a
  // failure. A failure to start the transaction is not handled here: it
  // leaves for the caller, with nothing counted.
  bool RunInTransaction(const std::function<void()>& body, bool count_commit);

 private:
  // Drops what a run before this one left of its log.
  void ResetLog();
  // Opens the log's temporary file when needed and moves the lines held in
  // memory into it. False when the file cannot be had (SaveLog then fails).
  bool SpillLog();

  std::vector<std::unique_ptr<db::Query>> queries_;
  // The conversion of fixed texts; raises when it cannot be made.
  std::string ToTraditional(std::string_view simplified);
  // Loaded (created) on the first fixed text of a "950" installation.
  std::unique_ptr<TTranslator> fixed_text_translator_;
  OleObject fixed_text_language_;
  // The log's temporary file, opened by the first streamed line.
  std::unique_ptr<TempFile> log_file_;
  bool log_file_failed_ = false;
  int64_t log_line_start_ = -1;  // where the open streamed line begins; -1: none
};

// Holder of a sibling plug-in: its library and its controller. Destroying it
// destroys the controller first, then unloads the library.
class TBTSvr {
 public:
  explicit TBTSvr(LoadedPlugin plugin);
  TBTSvr(const TBTSvr&) = delete;
  TBTSvr& operator=(const TBTSvr&) = delete;
  LoadedPlugin Plugin;
  TDLLBaseSvrController* Controller = nullptr;  // Plugin's controller, owned by it
};

}  // namespace qrv

#endif  // QRV_BATCH_BATCH_MODULE_H_
