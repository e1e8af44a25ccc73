#include "services/service_objects.h"

#include <string_view>
#include <utility>
#include <vector>

#include "codepage/translator.h"
#include "platform/db/database.h"
#include "platform/string_list.h"
#include "profile/quintor_ini.h"

namespace qrv::services {

namespace {

// An object with a fixed name and a table of methods; an unknown method is
// refused with the message the automation layer gives for late-bound calls.
class ServiceObject : public AutomationObject {
 public:
  explicit ServiceObject(std::string prog_id) : prog_id_(std::move(prog_id)) {}

  Variant Invoke(const std::string& name, const std::vector<Variant>& args) override {
    Variant result;
    if (!Dispatch(name, args, result)) {
      throw AutomationError("Method '" + name + "' not supported by " + prog_id_);
    }
    return result;
  }

 protected:
  // Runs method `name` into result; false when the object has no such method.
  virtual bool Dispatch(const std::string& /*name*/, const std::vector<Variant>& /*args*/,
                        Variant& /*result*/) {
    return false;
  }
  const std::string& prog_id() const { return prog_id_; }

 private:
  std::string prog_id_;
};

// A service that answers GetSysInfo: the tally service and the variable
// manager.
class SysInfoService : public ServiceObject {
 public:
  explicit SysInfoService(std::string prog_id) : ServiceObject(std::move(prog_id)) {}

 protected:
  bool Dispatch(const std::string& name, const std::vector<Variant>& args, Variant& result) override {
    if (!SameText(name, "GetSysInfo")) return false;
    if (args.size() != 1) {
      throw Exception(prog_id() + ".GetSysInfo takes one argument (the company identifier), got " +
                      std::to_string(args.size()));
    }
    // The caller passes the identifier as text; Null counts as no company.
    result = ReadSysInfo(args[0].ToText());
    return true;
  }
};

// A language object: the two conversions of the language library, on a text
// or, element by element, on an array (one or two dimensions, nested arrays
// too); values that are not texts stay as they are.
class LanguageObject : public ServiceObject {
 public:
  using ServiceObject::ServiceObject;

 protected:
  bool Dispatch(const std::string& name, const std::vector<Variant>& args, Variant& result) override {
    const bool to_big5 = SameText(name, "GBToBig5");
    if (!to_big5 && !SameText(name, "Big5ToGB")) return false;
    if (args.size() != 1) {
      throw Exception(prog_id() + "." + name + " takes one argument, got " + std::to_string(args.size()));
    }
    if (!translator_) translator_ = std::make_unique<TTranslator>();
    result = Convert(args[0], to_big5);
    return true;
  }

 private:
  Variant Convert(const Variant& value, bool to_big5) const {
    if (value.IsArray()) {
      Variant out = value;
      if (value.DimCount() == 1) {
        for (int i = value.LowBound(1); i <= value.HighBound(1); ++i)
          out.At(i) = Convert(value.At(i), to_big5);
      } else if (value.DimCount() == 2) {
        for (int i = value.LowBound(1); i <= value.HighBound(1); ++i) {
          for (int j = value.LowBound(2); j <= value.HighBound(2); ++j)
            out.At(i, j) = Convert(value.At(i, j), to_big5);
        }
      }
      return out;
    }
    if (value.type() != VarType::kString) return value;
    return Variant(to_big5 ? translator_->TranslateToBig5(value.str())
                           : translator_->TranslateToGB(value.str()));
  }

  std::unique_ptr<TTranslator> translator_;  // loaded on the first conversion
};

std::string CellText(const Variant& settings, int row, int col) {
  try {
    return settings.At(row, col).ToText();
  } catch (const Exception&) {
    return "";
  }
}

}  // namespace

std::unique_ptr<AutomationObject> CreateServiceObject(const std::string& prog_id) {
  if (SameText(prog_id, kTallyProgId)) return std::make_unique<SysInfoService>(kTallyProgId);
  if (SameText(prog_id, kVarKeepProgId)) return std::make_unique<SysInfoService>(kVarKeepProgId);
  if (SameText(prog_id, kLingoClientProgId)) return std::make_unique<LanguageObject>(kLingoClientProgId);
  if (SameText(prog_id, kLingoServerProgId)) return std::make_unique<LanguageObject>(kLingoServerProgId);
  if (SameText(prog_id, kCheckerProgId)) return std::make_unique<ServiceObject>(kCheckerProgId);
  if (SameText(prog_id, kTxnManagerProgId)) return std::make_unique<ServiceObject>(kTxnManagerProgId);
  return nullptr;
}

Variant ReadSysInfo(const std::string& company_id) {
  const std::string what = "Cannot read the system information of company '" + company_id + "'";
  TQuintorIniS profile;
  if (!profile.ErrorCode.empty() || !profile.DBSettings.IsArray()) {
    std::string reason;
    if (profile.ErrorCode == kErrorNoRegistryKey) {
      reason = "registry key HKEY_LOCAL_MACHINE\\Software\\QRV\\Quintor is missing";
    } else if (profile.ErrorCode.empty()) {
      reason = "no ServerPath is registered";
    } else {
      reason = "error " + profile.ErrorCode;
    }
    throw Exception(what + ": the server profile cannot be read (" + reason + ")");
  }
  const std::string alias = CellText(profile.DBSettings, 0, 0);
  try {
    db::Session session;
    session.SetAliasName(alias);
    session.Params() = profile.MainSessionParams();
    session.Connect();

    db::Query query(session, "qrySysInfo");
    query.AddSQL("SELECT SY002, SY003 FROM CMSSY WHERE SY001=:CompanyID ORDER BY SY002");
    query.SetParam(0, Variant(company_id));
    query.Open();
    query.FetchAll();
    const int n = query.RecordCount();
    if (n == 0) return Variant();

    Variant info = Variant::Array2(0, 1, 0, n - 1);
    int col = 0;
    for (query.First(); !query.Eof() && col < n; query.Next(), ++col) {
      info.At(0, col) = Variant(query.FieldByName("SY002").AsString());
      info.At(1, col) = Variant(query.FieldByName("SY003").AsString());
    }
    query.Close();
    session.Disconnect();
    return info;
  } catch (const Exception& e) {
    // The database layer's message names the alias and the database's reason.
    throw Exception(what + ": " + e.Message());
  }
}

}  // namespace qrv::services
