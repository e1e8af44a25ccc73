#include "profile/quintor_ini.h"

#include <optional>

#include "platform/db/database.h"
#include "platform/ini_file.h"
#include "platform/os.h"
#include "platform/registry.h"
#include "platform/trim.h"
#include "profile/password.h"

namespace qrv {

namespace {

constexpr char kInstallKey[] = "HKEY_LOCAL_MACHINE\\Software\\QRV\\Quintor";
constexpr char kAliasKey[] = "HKEY_LOCAL_MACHINE\\Software\\QRV\\Aliases\\";
// The login name that selects a per-user profile is cut to the length the
// installation's tools store.
constexpr size_t kMaxUserName = 31;

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool ReadFlag(const IniFile& ini, const char* section, const char* key) {
  std::string v = ini.ReadString(section, key, "0");
  for (char& c : v) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return v == "1" || v == "Y" || v == "YES" || v == "TRUE";
}

// A wait in seconds: 0 (without end) to a day; anything else gives the default.
int ReadSeconds(const IniFile& ini, const char* section, const char* key, int default_value) {
  const int seconds = ini.ReadInteger(section, key, default_value);
  return seconds >= 0 && seconds <= 86400 ? seconds : default_value;
}

// Both readers share their members up to ErrorCode and the steps below; the
// template takes either.
template <typename Reader>
void SetInitialValues(Reader& r) {
  r.ErrorCode.clear();
  r.ProfileDir.clear();
  r.ProfileType = "0";
  r.ProfileUser = "Default";
  r.UICodePage = "936";
  r.DBCodePage = "936";
  r.SysCodePage = SystemCodePage();
  r.SupportCallBack = false;
  r.ProfileFile.clear();
  r.ProfileReadProblem.clear();
}

template <typename Reader>
void ComputeConvertModes(Reader& r) {
  if (r.UICodePage != "936") {
    r.UIConvertMode = 2;
  } else if (r.SysCodePage == "950") {
    r.UIConvertMode = 4;
  } else {
    r.UIConvertMode = 0;
  }
  if (r.UICodePage == "950" && r.DBCodePage == "936") {
    r.DBConvertMode = 2;
  } else if (r.UICodePage == "936" && r.DBCodePage == "950") {
    r.DBConvertMode = 1;
  } else {
    r.DBConvertMode = 0;
  }
}

// Step 1's modes: computed from the initial values, or left 0 until the
// profile has been read, as the rules say.
template <typename Reader>
void InitialConvertModes(Reader& r, const ProfileReaderRules& rules) {
  if (rules.modes_from_initial_values) {
    ComputeConvertModes(r);
  } else {
    r.UIConvertMode = 0;
    r.DBConvertMode = 0;
  }
}

// Registry step: the installation directory (value path_name) and the
// profile type. Returns the directory, ending in "/", or empty on failure
// (ErrorCode set when the key itself is missing).
template <typename Reader>
std::string ReadInstallKey(Reader& r, const char* path_name) {
  std::optional<RegistryKey> key = RegistryKey::Open(kInstallKey);
  if (!key) {
    r.ErrorCode = kErrorNoRegistryKey;
    return std::string();
  }
  std::string dir = ToPlatformPath(key->ValueOr(path_name));
  r.ProfileType = key->ValueOr("ProfileType");
  if (dir.empty()) return dir;
  if (dir.back() != '/') dir += '/';
  return dir;
}

// Profile directory and file: the login user's own profile when the
// installation keeps one per user and the user has one, else the shared one.
template <typename Reader>
void LocateProfile(Reader& r, const std::string& base, const char* file_name) {
  if (r.ProfileType.empty() || r.ProfileType == "0") {
    r.ProfileDir = base;
  } else {
    std::string user = LoginUserName().substr(0, kMaxUserName);
    r.ProfileDir = base + "Profile/" + user + "/";
    r.ProfileUser = user;
  }
  r.ProfileFile = r.ProfileDir + file_name;
  if (!FileExists(r.ProfileFile)) {
    r.ProfileDir = base;
    r.ProfileFile = base + file_name;
  }
}

// Work directories: each key=value entry becomes its resolved directory, or
// the single default directory when the section has none.
void ResolveWorkPaths(StringList& paths, const std::string& base, const char* default_dir) {
  if (paths.Empty()) {
    paths.Add(base + default_dir);
    return;
  }
  for (int i = 0; i < paths.Count(); ++i) {
    std::string dir = ResolvePath(paths.ValueAt(i), base);
    if (dir.empty() || dir.back() != '/') dir += '/';
    paths[i] = std::move(dir);
  }
}

}  // namespace

std::string ResolvePath(const std::string& path, const std::string& base) {
  const bool drive = path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':';
  const bool share =
      path.size() >= 2 && ((path[0] == '\\' && path[1] == '\\') || (path[0] == '/' && path[1] == '/'));
  if (drive || share || (!path.empty() && path[0] == '/')) return ToPlatformPath(path);
  if (!path.empty() && path[0] == '\\') return base + ToPlatformPath(std::string_view(path).substr(1));
  return base + ToPlatformPath(path);
}

TQuintorIniS::TQuintorIniS(const ProfileReaderRules& rules) : rules_(rules) { ReadProfile(); }

bool TQuintorIniS::ReadProfile() {
  ServerPath.clear();
  SetInitialValues(*this);
  StatementTimeout = db::kDefaultStatementTimeoutSeconds;
  LoginTimeout = db::kDefaultLoginTimeoutSeconds;
  InitialConvertModes(*this, rules_);

  ServerPath = ReadInstallKey(*this, "ServerPath");
  if (ServerPath.empty()) return false;
  LocateProfile(*this, ServerPath, "QuintorS.ini");

  IniFile ini(ProfileFile);
  ProfileReadProblem = ini.ReadProblem();
  DBSettings = Variant::Array2(0, 3, 0, 5);
  Variant& db = DBSettings;
  ProductVersion = ini.ReadString("ProductVersion", "Version", "");
  UICodePage = ini.ReadString("CodePage", "UICodePage", "936");
  DBCodePage = ini.ReadString("CodePage", "DBCodePage", "936");
  db.At(0, 1) = ini.ReadString("DBE Setting", "MainUserName", "sa");
  db.At(0, 2) = DecodePassword(ini.ReadString("DBE Setting", "XXXXXX", ""));
  db.At(0, 0) = ini.ReadString("DBE Setting", "MainAlias", "Rovura");
  db.At(0, 3) = ini.ReadString("DBE Setting", "MainDBType", DBKindName(kMSSQL));
  db.At(0, 4) = ini.ReadString("DBE Setting", "MainDBName", "");
  // The database server of the main alias, from the alias configuration;
  // an alias the configuration does not know leaves the cell Empty. Not
  // looked up where the rules say so.
  const std::string alias = db.At(0, 0).str();
  if (rules_.looks_up_alias_server_name && !alias.empty() && alias.find('\\') == std::string::npos) {
    std::optional<RegistryKey> params = RegistryKey::Open(kAliasKey + alias);
    if (params && !params->Values().empty()) db.At(0, 5) = params->ValueOr("SERVER NAME");
  }
  db.At(1, 0) = ini.ReadString("DBE Setting", "TempAlias", "ZedudaRuro");
  db.At(1, 1) = ini.ReadString("DBE Setting", "TempUserName", "sa");
  db.At(1, 2) = DecodePassword(ini.ReadString("DBE Setting", "TempPassword", ""));
  db.At(1, 3) = ini.ReadString("DBE Setting", "TempDBType", "PARADOX");
  db.At(1, 4) = ini.ReadString("DBE Setting", "TempDBName", "");
  db.At(2, 0) = TrimSpaceAndControls(ini.ReadString("DBPasswordCtrl", "ComputerName", ""));
  db.At(2, 1) = ini.ReadInteger("DBPasswordCtrl", "ServerPort", 211);
  db.At(2, 2) = ini.ReadInteger("DBPasswordCtrl", "ClientSocketPort", 1024);
  SupportCallBack = ReadFlag(ini, "DBPasswordCtrl", "SupportCallBack");
  db.At(2, 3) = ini.ReadString("DBE Setting", "DataBaseCodeOrder", "Chinese_Taiwan_Stroke_BIN");
  db.At(3, 0) = ini.ReadString("DBE Setting", "EctAlias", "EDIDATA");
  db.At(3, 1) = ini.ReadString("DBE Setting", "EctUserName", "sa");
  db.At(3, 2) = ini.ReadString("DBE Setting", "EctPassword", "");
  StatementTimeout = ReadSeconds(ini, "DBE Setting", "StatementTimeout", db::kDefaultStatementTimeoutSeconds);
  LoginTimeout = ReadSeconds(ini, "DBE Setting", "LoginTimeout", db::kDefaultLoginTimeoutSeconds);
  WorkDLLPaths = ini.ReadSectionValues("WorkDLLPath");

  DBType = DBKindNamed(db.At(0, 3).str());
  ComputeConvertModes(*this);
  ResolveWorkPaths(WorkDLLPaths, ServerPath, "S_PKG/");
  return true;
}

void TQuintorIniS::GetWorkDLLPaths(StringList& strings) const { strings = WorkDLLPaths; }

StringList TQuintorIniS::MainSessionParams() const {
  StringList params;
  params.Add("USER NAME=" + DBSettings.At(0, 1).ToText());
  params.Add("PASSWORD=" + DBSettings.At(0, 2).ToText());
  params.Add("DATABASE NAME=" + DBSettings.At(0, 4).ToText());
  params.Add("STATEMENT TIMEOUT=" + std::to_string(StatementTimeout));
  params.Add("LOGIN TIMEOUT=" + std::to_string(LoginTimeout));
  return params;
}

TQuintorIniC::TQuintorIniC(const ProfileReaderRules& rules) : rules_(rules) { ReadProfile(); }

bool TQuintorIniC::ReadProfile() {
  ClientPath.clear();
  SetInitialValues(*this);
  InitialConvertModes(*this, rules_);

  ClientPath = ReadInstallKey(*this, "ClientPath");
  if (ClientPath.empty()) return false;
  LocateProfile(*this, ClientPath, "QuintorC.ini");

  IniFile ini(ProfileFile);
  ProfileReadProblem = ini.ReadProblem();
  LangType = ini.ReadString("Client Components", "LangType", "ENG");
  ProductVersion = ini.ReadString("ProductVersion", "Version", "");
  UICodePage = ini.ReadString("CodePage", "UICodePage", "936");
  DBCodePage = ini.ReadString("CodePage", "DBCodePage", "936");
  SupportCallBack = ReadFlag(ini, "Server Information", "SupportCallBack");
  std::string names = TrimSpaceAndControls(ini.ReadString("Server Information", "ComputerName", "127.0.0.1"));
  const int port = ini.ReadInteger("Server Information", "ServerPort", 211);
  WorkDLLPaths = ini.ReadSectionValues("WorkDLLPath");
  ComputeConvertModes(*this);

  if (!names.empty() && names.back() == ';') names.pop_back();
  if (names.empty()) {
    ErrorCode = kErrorNoServerName;
    return false;
  }
  // One column per name between semicolons (an empty piece gives an empty
  // name); the list is widened once to its final size.
  ServerList = Variant::Array2(0, 1, 0, 0);
  int last = 0;
  for (char c : names) last += c == ';';
  if (last > 0) ServerList.RedimLast(last);
  size_t start = 0;
  for (int k = 0; k <= last; ++k) {
    size_t semi = names.find(';', start);
    ServerList.At(0, k) = names.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
    ServerList.At(1, k) = port;
    start = semi + 1;
  }
  ResolveWorkPaths(WorkDLLPaths, ClientPath, "C_PKG/");
  return true;
}

}  // namespace qrv
