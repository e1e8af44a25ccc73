// Test-only, never for production: a batch job that records which hooks the
// framework calls and in what order, a progress sink that records the
// window's calls into the same list, and helpers that build parameter arrays
// and read the installation's SQLite files directly.
//
// The job runs against a real installation (tests/support/e2e_installation.h): the
// registry file, the server profile and the SQLite databases made from the
// schema. Single-threaded, like the module.
#ifndef QRV_TESTS_SUPPORT_TEST_JOB_H_
#define QRV_TESTS_SUPPORT_TEST_JOB_H_

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "batch/batch_module.h"
#include "batch/ui/progress_sink.h"
#include "tests/support/registry_file.h"
#include "tests/support/test_installation.h"

namespace qrv::testing {

// Records the progress window's calls into a shared list.
class RecordingSink : public ProgressSink {
 public:
  explicit RecordingSink(std::vector<std::string>* calls) : calls_(calls) {}
  void Started(const std::string& caption, const std::string& label, int min, int max) override {
    calls_->push_back("Start " + caption + " " + label + " " + std::to_string(min) + ".." +
                      std::to_string(max));
  }
  void Stepped(int position) override { calls_->push_back("Step " + std::to_string(position)); }
  void Finished() override { calls_->push_back("Finished"); }

 private:
  std::vector<std::string>* calls_;
};

// A job whose hooks record themselves and do what the test configures.
class RecordingJob : public TdmBatch {
 public:
  RecordingJob() {
    progress_sink_factory = [this] { return std::make_unique<RecordingSink>(&calls); };
  }

  std::vector<std::string> calls;
  // Configuration, read by the hooks.
  std::string batch_id = "TESTJOB";
  unsigned flags = 0;
  std::string case_key;
  bool job_params_ok = true;
  bool loop_mode = true;
  std::string key_fields;
  std::string main_sql;              // PrepareBatch assigns it to qryMain when not empty
  std::function<bool()> before_one;  // replaces the default's result when set
  std::function<void()> prepare, do_one, after_one, before_all, do_single;

  // The first field of qryMain's current row, for naming the row in calls.
  std::string Row() const {
    return qryMain->Active() && !qryMain->Eof() ? qryMain->FieldAt(0).AsString() : "-";
  }

  void InitBatch() override {
    calls.push_back("InitBatch");
    TdmBatch::InitBatch();
    SetBatchID(batch_id);
    ServiceFlags |= flags;
    CaseKey = case_key;
  }
  void StartServices() override {
    calls.push_back("StartServices");
    TdmBatch::StartServices();
  }
  bool CheckParams() override {
    calls.push_back("CheckParams");
    return TdmBatch::CheckParams();
  }
  bool CheckJobParams() override {
    calls.push_back("CheckJobParams");
    return job_params_ok;
  }
  void StartCaseService() override {
    calls.push_back("StartCaseService");
    TdmBatch::StartCaseService();
  }
  void PrepareBatch() override {
    calls.push_back("PrepareBatch");
    LoopMode = loop_mode;
    KeyFields = key_fields;
    if (!main_sql.empty()) SetSQL(*qryMain, main_sql);
    if (prepare) prepare();
  }
  void BeforeAllBatch() override {
    calls.push_back("BeforeAllBatch");
    if (before_all) before_all();
  }
  bool BeforeOneBatch() override {
    calls.push_back("BeforeOneBatch " + Row());
    bool result = TdmBatch::BeforeOneBatch();
    return before_one ? before_one() : result;
  }
  void RunOneBatch() override {
    calls.push_back("RunOneBatch " + Row());
    TdmBatch::RunOneBatch();
  }
  bool DoOneBatch() override {
    calls.push_back("DoOneBatch " + Row());
    if (do_one) do_one();
    return true;
  }
  void AfterOneBatch() override {
    calls.push_back("AfterOneBatch " + Row());
    if (after_one) after_one();
  }
  void AfterAllBatch() override {
    calls.push_back(std::string("AfterAllBatch ") + (dbBatch.Connected() ? "connected" : "disconnected"));
  }
  void DoBatch() override { calls.push_back("DoBatch"); }
  void DoSingleBatch() override {
    if (do_single) do_single();
  }

  // Inserts one account-class row (MQ001 = code) through the module's own
  // services: a stamped INSERT on qryOther, the table prefix, bound values.
  void InsertClass(const std::string& code) {
    SetSQL(*qryOther, "INSERT INTO $$CMSMQ (MQ001,MQ002,MQ003) VALUES (:MQ001,:MQ002,:MQ003)");
    ApplyTablePrefix("qryOther");
    OpenWithParams(*qryOther, Variant::ArrayOf({Variant(code), Variant("name " + code), Variant("91")}));
  }
};

// The job's own array: one element of the job, then the log switch and the
// reserved element.
inline Variant JobArray(const std::string& log_switch = "Y") {
  return Variant::ArrayOf({Variant("job"), Variant(log_switch), Variant("")});
}

struct ParamValues {
  std::string queue = "0001";
  std::string company = "C1";
  std::string user = "ADMIN";
  Variant job = JobArray();
  std::string database = "DEMO01";
  std::string suffix = "A";
};

inline Variant Params(const ParamValues& p = {}) {
  return Variant::ArrayOf(
      {Variant(p.queue), Variant(p.company), Variant(p.user), p.job, Variant(p.database), Variant(p.suffix)});
}

// The first column of the first row of sql on a SQLite file; "<none>" when
// there is no row, "<null>" for null.
inline std::string SqlValue(const std::string& db_path, const std::string& sql) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(db_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    throw std::runtime_error("cannot open " + db_path);
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    std::string message = sqlite3_errmsg(db);
    sqlite3_close(db);
    throw std::runtime_error("cannot prepare " + sql + ": " + message);
  }
  std::string value = "<none>";
  if (sqlite3_step(st) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(st, 0);
    value = text ? reinterpret_cast<const char*>(text) : "<null>";
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return value;
}

inline std::string CompanyDb(const TestInstallation& inst) {
  return inst.Root() + "/srv/data/" + inst.Options().database + ".db";
}
inline std::string SystemDb(const TestInstallation& inst) { return inst.Root() + "/srv/data/system.db"; }

// Registers (or, with an empty library, leaves unregistered) a class
// identifier in the installation's registry file.
inline void RegisterProgId(const TestInstallation& inst, const std::string& prog_id,
                           const std::string& library) {
  const std::string path = inst.Root() + "/registry.reg";
  WriteFile(path, ReadFile(path) + ClassRegistration(prog_id, library));
}

inline std::string ServicesLibrary() { return BuildFile("lib/qrvservices.so"); }

}  // namespace qrv::testing

#endif  // QRV_TESTS_SUPPORT_TEST_JOB_H_
