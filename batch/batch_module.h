// TdmBatch: the batch data module every batch job derives from.
//
// A job class overrides the virtual hooks and inherits the rest: intake of the
// host's parameter array, the run template (Run), the result and message
// texts the host reads, the HTML run log, one database session with its
// queries and SQL services, the back-end service objects and the batch phase
// with its progress window.
//
// The module's state is in parts it holds, whose names a job reads directly:
// RunParameters (what the run is asked to do, read-only after intake),
// SqlSession (the session, its queries and the values the SQL services work
// with) and RunLog (the run log). What remains here is the state of the
// batch phase, the result texts and the back-end services.
//
// Ownership: the module owns its parts, its progress window and its service
// holders. One module runs on one thread at a time; it may run several
// times (each Run resets the run state).
#ifndef QRV_BATCH_BATCH_MODULE_H_
#define QRV_BATCH_BATCH_MODULE_H_

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "batch/dialect.h"
#include "batch/run_log.h"
#include "batch/run_parameters.h"
#include "batch/sql_session.h"
#include "batch/ui/progress_sink.h"
#include "platform/automation.h"
#include "platform/db/database.h"
#include "platform/plugin_library.h"
#include "platform/string_list.h"
#include "platform/variant.h"

namespace qrv {

class TfrmStatus;
class ProgressSink;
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

class TdmBatch : public RunParameters, public SqlSession, public RunLog {
 public:
  TdmBatch();
  virtual ~TdmBatch();
  TdmBatch(const TdmBatch&) = delete;
  TdmBatch& operator=(const TdmBatch&) = delete;

  // One whole run with the host's parameter array (elements 0..5: queue id,
  // company id, user id, the job's parameter array, company database name,
  // log suffix): resets the run state, takes the parameters (connecting the
  // session), runs the hooks InitBatch, StartServices, CheckParams and
  // CheckJobParams; when both checks pass, StartCaseService, OpenLog,
  // PrepareBatch and the table prefix, then the batch phase (BatchLoop or
  // RunNoLoop after LoopMode; with a failed check only the session is
  // closed). After the batch phase, whatever its end, the counts message is
  // added and the run log saved, and then an exception of the phase leaves
  // Run. An exception of the steps before the phase leaves Run at once.
  void Run(const Variant& params);

  // Adds one message: an entry "E;-1; " to ResultText and, when not already
  // contained, the trimmed text + "; " to MessageText. An empty (trimmed)
  // text clears both.
  void AddMessage(const std::string& text);
  // Keeps the cause of a failure of this run (the system's reason, the value
  // that was refused). The message text says only that the run failed, and
  // the run log may be off: at its end the run writes every cause it kept on
  // a line of its own to standard error, "<BatchID>: <cause>".
  void ReportCause(const std::string& text);
  const std::vector<std::string>& FailureCauses() const { return failure_causes_; }

  // A fixed text of the files and the run log (written in Simplified
  // characters) in the script of the data code page: Traditional for "950",
  // through the language library or the language object "LingoS.Class1",
  // as the build's entry says (this_build.h); unchanged otherwise. When the library
  // cannot be loaded or cannot convert, logs the reason and raises it.
  std::string FixedText(std::string_view simplified);
  // As FixedText, for a text of the run log only: on failure the reason is
  // logged and the text comes back unchanged (the run log writes what its
  // code page cannot hold as character references, so it never fails).
  std::string LogText(std::string_view simplified);

  // Set BatchID and QueueID to the trimmed text.
  void SetBatchID(const std::string& text);
  void SetQueueID(const std::string& text);
  // Sets CompanyID, empties WorkDLLPaths and connects the session from the
  // server profile (ConnectDatabase).
  void SetCompanyID(const std::string& text);

  // ---- SQL services --------------------------------------------------------
  // Reads the server profile and connects dbBatch to its main alias; sets
  // ServerPath, ModiPath, PkgPath, AliasName, DBType, DBCodePage,
  // WorkDLLPaths and LogDir (the profile's BATCHPath) and, once connected,
  // prepares qryMsg.
  // Never raises: when the profile cannot be read, the connection fails, or
  // the profile's kind does not fit the alias's driver, the session stays
  // unconnected with the reason, which the first statement then raises.
  void ConnectDatabase();
  // The group (ADMMF.MF004) of UserID; empty when the user has no row.
  // Raises what the statement raises.
  std::string GetUserGroup();
  // The INSERT or UPDATE text with the stamp columns added: an INSERT gets
  // COMPANY, CREATOR, USR_GROUP, CREATE_DATE and FLAG 1, an UPDATE COMPANY,
  // MODIFIER, MODI_DATE and FLAG advanced in the dialect's form. The values
  // are StampCompany, StampUser, StampGroup, StampDate where set, else
  // CompanyID, UserID, UserGroup and the time (GetServerTime, or RunDate
  // where the build's entry says so), each quoted with its single quotes doubled. The text is
  // trimmed; "$$" marks stay for ApplyTablePrefix. An INSERT is either
  // "... (cols) VALUES (vals)" or "... (cols) SELECT ... FROM ...".
  std::string StampSQL(const std::string& text);
  // The server's time as "YYYYMMDDhhmmsszzz" by the dialect's server-time
  // statement, or the local time when the kind has none or the statement
  // fails. Also sets RunDate to it. Never raises.
  std::string GetServerTime();
  // Replaces "$$" in the statements of the named query, or of all queries
  // for "All", by DataBaseName and the dialect's separator (by nothing when
  // the name is blank); where the dialect attaches company databases, the
  // first marker makes the session attach it. Raises for a database name
  // that is not a plain identifier.
  void ApplyTablePrefix(const std::string& query_name);
  // Begins the transaction of the next batch now, as one read-only snapshot
  // of the database (the dialect's snapshot settings), so that a job whose
  // batch only reads sees the same data in its parameter check, in
  // BeforeAllBatch and in the batch. RunInTransaction then continues it
  // instead of starting its own, ends it with the batch and gives the
  // session its usual transactions back; a run that never gets to the batch
  // ends it when the session disconnects. Raises what starting it raises,
  // with no transaction left open.
  void StartReadSnapshot();
  // The text of message type/code in the MsgLanguage message table
  // (qryMsg); empty when there is none. Raises what the statement raises.
  void ReadMessage(const std::string& type, const std::string& code, std::string& text);
  // As ReadMessage; a missing text becomes the trimmed default_text or, when
  // that is empty, "MessageType: <type>\rMessageCode: <code>". A failed read
  // gives an empty text and adds the reason as a message. Never raises.
  void LookupMessage(const std::string& type, const std::string& code, std::string& text,
                     std::string default_text);
  // The value of a system-information item; empty without the service that
  // supplies it (the tally service or the variable manager, as the build's
  // entry says).
  std::string GetSysValue(const std::string& name) const;

  // ---- batch phase ---------------------------------------------------------
  // Opens qryMain and reads it whole, then BeforeAllBatch; for each row whose
  // KeyFields are not empty: BeforeOneBatch and, when it agrees, RunOneBatch
  // and AfterOneBatch (an exception of these is logged and the loop goes
  // on), then the next row unless AdvanceRow was cleared; AfterAllBatch at
  // the end. No statement or no rows give their message instead. Closes
  // qryMain and the session in every case; other exceptions leave after that.
  void BatchLoop();
  // BeforeAllBatch, DoBatch, AfterAllBatch; closes the session in every case,
  // then lets an exception leave.
  void RunNoLoop();
  // Whether any of the comma-separated fields of key_fields is null or blank
  // in the current row of query; false for no fields. Raises for a field the
  // query does not have.
  bool IsKeyEmpty(db::Query& query, const std::string& key_fields);
  // The work within the current batch row, shown beside the progress gauge
  // (the file being written and its lines so far). A no-op outside the
  // batch phase.
  void ShowWork(const WorkDetail& detail);
  // Whether ShowWork is shown anywhere; work done only for it can be skipped
  // otherwise.
  bool WorkShown() const;

  // ---- virtual operations, in slot order -----------------------------------
  // Hooks of the batch phase; the defaults do nothing. An exception leaves
  // the batch phase (and Run) after the session is closed.
  virtual void BeforeAllBatch() {}
  virtual void AfterAllBatch() {}
  // Sets the job's statements (on qryMain the rows to loop over) before the
  // table prefix is applied; runs only when the parameter checks pass.
  virtual void PrepareBatch() {}
  // Before each row: whether to run it. The default counts commits from now
  // on, sets AdvanceRow and agrees.
  virtual bool BeforeOneBatch();
  // Runs DoOneBatch in a transaction (RunInTransaction, commits counted as
  // CountCommits says). A failure of the work rolls back and is counted; it
  // does not leave. A transaction that cannot start raises.
  virtual void RunOneBatch();
  virtual void AfterOneBatch() {}
  // The work of one row, inside its transaction; raise to roll it back.
  virtual bool DoOneBatch() { return false; }
  // The work of RunSingleBatch, inside its transaction.
  virtual void DoSingleBatch() {}
  // Runs DoSingleBatch in a transaction whose commit is always counted;
  // false after a failure (rolled back and counted).
  virtual bool RunSingleBatch();
  // The whole work of a run without the loop (LoopMode false).
  virtual void DoBatch() {}
  // The job's own parameter check after CheckParams; false (with a message
  // added) skips the batch phase.
  virtual bool CheckJobParams() { return true; }
  // Puts text (stamped when it is an INSERT or UPDATE and StampStatements is
  // set) into the closed query and prepares it. Raises what Prepare raises.
  virtual bool SetSQL(db::Query& query, const std::string& text);
  // Binds values (an array, element i to marker i) and opens the query when
  // it is a SELECT, else executes it. With fewer values than markers it adds
  // a message and a log line and returns false without running anything.
  virtual bool OpenWithParams(db::Query& query, const Variant& values);
  // Loads the sibling plug-in name + "S.so" from the first work directory
  // that has it (letter case aside) and takes its controller into server;
  // false when name is not a plain code, no file is found, or the library
  // gives no controller.
  virtual bool LoadServerModule(const std::string& name, std::unique_ptr<TBTSvr>& server);
  // Reads the run-log switch from the job parameters (the element before the
  // last; "N" turns the log off, as does an unreadable array) and clears
  // ServiceFlags; a job sets the services it needs after calling it.
  virtual void InitBatch();
  // Starts the back-end services ServiceFlags asks for and reads the system
  // information; a service that cannot start adds its message.
  virtual void StartServices();
  // Looks up CaseKey's case service and starts it as the transaction service;
  // a failure to start adds a message.
  virtual void StartCaseService();
  // The framework's parameter check: the required run values, and the
  // server version where the dialect asks for it. Each failure adds a message
  // and a log line; true when the run has no message so far (one added by
  // StartServices fails the check too).
  virtual bool CheckParams();

  // The run log (OpenLog, WriteLog, the streamed lines, SaveLog) and the
  // session with its queries (dbBatch, qryMain, ..., AddQuery, dialect) are
  // the parts' own.

  // ---- run state -------------------------------------------------------------
  std::string ResultText, MessageText;
  int64_t CommitCount = 0;
  int64_t RollbackCount = 0;
  bool CountCommits = false;
  bool LoopMode = true;
  bool AdvanceRow = true;
  bool RollbackRequested = false;
  std::string KeyFields;
  unsigned ServiceFlags = 0;
  std::string CaseKey, CaseProgID;
  OleObject TallyServer, CheckerServer, TxnServer;
  OleObject VarServer;  // the variable manager, where it supplies the system information
  std::unique_ptr<StringList> SysInfo;
  std::unique_ptr<TfrmStatus> frmStatus;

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
  // The steps of Run: the run state reset; the parameters taken (connecting
  // the session) and the user's group read; the batch phase, giving back
  // what it raised; the closing, in every case.
  void ResetRun();
  void TakeParameters(const Variant& params);
  std::exception_ptr RunBatchPhase(bool gate_open);
  void CloseRun();
  // Classifies the server's version where the dialect has a statement for
  // it; a failed read adds a message and a log line.
  void ReadServerVersion();
  // Writes the kept causes to standard error, the one place where they leave
  // the plug-in.
  void WriteFailureCauses() const;
  // Makes DataBaseName addressable where the dialect attaches company
  // databases.
  void AttachCompanyDatabase();
  // Runs a statement of the dialect without rows on qryTemp ("": nothing).
  void RunSessionStatement(const char* statement);
  // The dialect's snapshot_end; never raises.
  void EndReadSnapshot();

  std::vector<std::string> failure_causes_;
  bool read_snapshot_open_ = false;  // StartReadSnapshot's transaction waits for the batch
  // The conversion of fixed texts; raises when it cannot be made.
  std::string ToTraditional(std::string_view simplified);
  // Loaded (created) on the first fixed text of a "950" installation.
  std::unique_ptr<TTranslator> fixed_text_translator_;
  OleObject fixed_text_language_;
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
