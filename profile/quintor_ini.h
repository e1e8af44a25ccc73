// The installation profile readers. TQuintorIniS reads the application
// server's profile (registry value "ServerPath" of
// HKEY_LOCAL_MACHINE\Software\QRV\Quintor, file "QuintorS.ini"), TQuintorIniC
// a client's (registry value "ClientPath", file "QuintorC.ini"). Each does all
// its reading in its constructor and afterwards is a plain holder of values:
// create it, read the members needed, drop it. Nothing is ever written and no
// file or registry handle stays open.
//
// Paths: directories end in "/" (where a Windows installation has "\"), and
// path values written on Windows keep working, since their backslashes are
// taken as separators. See ResolvePath for how work directories are resolved.
//
// A reader may be told (ProfileReaderRules) to compute the conversion modes
// only from the values read (a read that stops early leaves them 0), and the
// server reader not to look up the main alias's server name.
//
// Not thread-safe; each reader belongs to the code that created it.
#ifndef QRV_PROFILE_QUINTOR_INI_H_
#define QRV_PROFILE_QUINTOR_INI_H_

#include <cstdint>
#include <string>

#include "platform/string_list.h"
#include "platform/variant.h"
#include "profile/db_kind.h"
#include "profile/reader_rules.h"

namespace qrv {

// Message codes of a failed read, handed on to the caller.
inline constexpr char kErrorNoRegistryKey[] = "E;000015";
inline constexpr char kErrorNoServerName[] = "E;000016";

// The directory a work-directory entry of a profile names, relative entries
// taken below base (which ends in "/"). Decided on the value as written,
// before its backslashes become "/":
//   - a drive ("D:..."), a network share ("\\srv\..." or "//srv/..."), or an
//     absolute path ("/...") is returned as it is;
//   - a value starting with a single backslash ("\Jobs") is relative to base:
//     base + the rest ("/srv/" + "Jobs"), as it was below the installation's
//     drive root on Windows;
//   - anything else is base + the value.
// Backslashes of the result's value part are turned into "/".
std::string ResolvePath(const std::string& path, const std::string& base);

// The server profile. Members in the order of the installation's profile
// record; all public to read.
class TQuintorIniS {
 public:
  // Creates the work-path list and reads the profile (ReadProfile). The
  // result is in ErrorCode and in whether DBSettings is still Empty.
  explicit TQuintorIniS(const ProfileReaderRules& rules = {});

  // Reads registry key and profile file; true when read to the end. False
  // with ErrorCode "E;000015" when the registry key is missing, false with an
  // empty ErrorCode when ServerPath is empty.
  bool ReadProfile();
  // Replaces the content of strings with WorkDLLPaths.
  void GetWorkDLLPaths(StringList& strings) const;
  // The connection parameters of a session on the main database: "USER
  // NAME", "PASSWORD" and "DATABASE NAME" from DBSettings, then "STATEMENT
  // TIMEOUT" and "LOGIN TIMEOUT". REQUIRES: DBSettings read.
  StringList MainSessionParams() const;
  static std::string ResolvePath(const std::string& path, const std::string& base) {
    return qrv::ResolvePath(path, base);
  }

  std::string ServerPath;   // installation directory, ending in "/"
  std::string ProfileDir;   // directory the profile file was taken from
  std::string ProfileType;  // "0"/empty: one shared profile; else one per login user
  std::string ProfileUser;  // the login user of a per-user profile, else "Default"
  std::string UICodePage;
  std::string DBCodePage;
  std::string SysCodePage;  // the system's ANSI code page, decimal
  uint8_t UIConvertMode = 0;
  uint8_t DBConvertMode = 0;
  bool SupportCallBack = false;
  std::string ProfileFile;  // full name of the profile file read
  // 0..3 x 0..5 matrix: [0,*] main database alias, user, password, kind,
  // name, server name; [1,0..4] temporary database; [2,0..3] server computer,
  // server port, client socket port, sort order; [3,0..2] data exchange
  // database alias, user, password as stored. Empty until the profile is read.
  Variant DBSettings;
  std::string ErrorCode;
  StringList WorkDLLPaths;  // resolved work directories, each ending in "/"
  std::string ProductVersion;
  DBKind DBType = kMSSQL;  // the kind MainDBType names; SQL Server for any other name
  // Why ProfileFile was not read ("No such file or directory", "it is not a
  // regular file (a FIFO)"), so that its defaults were taken; empty when it was.
  std::string ProfileReadProblem;
  // Seconds a session on the main database waits for its server: for each
  // answer ([DBE Setting] StatementTimeout) and to connect (LoginTimeout).
  // 0: without end; a value that is not a number from 0 to 86400 gives the
  // default (the database layer's).
  int StatementTimeout = 0;
  int LoginTimeout = 0;

 private:
  ProfileReaderRules rules_;
};

// The client profile.
class TQuintorIniC {
 public:
  explicit TQuintorIniC(const ProfileReaderRules& rules = {});

  // As TQuintorIniS::ReadProfile, with "ClientPath"; also false with
  // ErrorCode "E;000016" when no server computer name is configured.
  bool ReadProfile();
  static std::string ResolvePath(const std::string& path, const std::string& base) {
    return qrv::ResolvePath(path, base);
  }

  std::string ClientPath;  // client installation directory, ending in "/"
  std::string ProfileDir;
  std::string ProfileType;
  std::string ProfileUser;
  std::string UICodePage;
  std::string DBCodePage;
  std::string SysCodePage;
  uint8_t UIConvertMode = 0;
  uint8_t DBConvertMode = 0;
  bool SupportCallBack = false;
  std::string ProfileFile;
  // 0..1 x 0..n-1: row 0 the server computer names, row 1 the server port.
  Variant ServerList;
  std::string ErrorCode;
  std::string LangType;
  StringList WorkDLLPaths;
  std::string ProductVersion;
  std::string ProfileReadProblem;  // as in TQuintorIniS

 private:
  ProfileReaderRules rules_;
};

}  // namespace qrv

#endif  // QRV_PROFILE_QUINTOR_INI_H_
