/*
 * Builds and reports the warning for a server profile that holds a database password and that its
 * group or every user can read. ExposedPasswordWarning checks the file and its mode first, and
 * reads the password keys only when others can read it. WarnIfPasswordExposed prints any warning
 * and writes it to the alert log, swallowing every exception.
 */
#include "profile/exposed_password.h"

#include <sys/stat.h>

#include <cstdio>

#include "platform/regular_file.h"
#include "platform/string_list.h"
#include "profile/alert_log.h"
#include "profile/password.h"

namespace qrv {

namespace {

bool HoldsPassword(const IniFile& profile) {
  // A value equal to the encoded empty-password marker holds no password; SameText matches it
  // without regard to case, and an empty value counts as no password either.
  const std::string empty_password = EncodePassword("");
  for (const char* key : {"XXXXXX", "TempPassword", "EctPassword"}) {
    const std::string value = profile.ReadString("DBE Setting", key, "");
    if (!value.empty() && !SameText(value, empty_password)) return true;
  }
  return false;
}

}  // namespace

std::string ExposedPasswordWarning(const IniFile& profile) {
  const FileCheck file = CheckRegularFile(profile.FileName(), kMaxProfileFileBytes);
  if (!file.ok() || (file.mode & (S_IRGRP | S_IROTH)) == 0 || !HoldsPassword(profile)) return std::string();
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(file.mode));
  const char* readers = (file.mode & S_IROTH) != 0 ? "every user" : "the members of its group";
  return "Warning: the server profile " + profile.FileName() +
         " holds a database password and can be read by " + readers + " (mode " + mode +
         "); make it readable by its owner only: chmod 600 " + profile.FileName();
}

void WarnIfPasswordExposed(const IniFile& profile) {
  try {
    const std::string warning = ExposedPasswordWarning(profile);
    if (warning.empty()) return;
    std::fprintf(stderr, "%s\n", warning.c_str());
    WriteAlertLog(warning);
  } catch (...) {
    // A warning that cannot be given does not end the run.
  }
}

}  // namespace qrv
