// libFuzzer target for the readers of installation files: the registry export
// parser, the profile (ini) parser and the password decoder. The registry is
// pointed at a file that does not exist and TMPDIR at a private directory, so
// the alert-log reports of failed decodings land there and nowhere else.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/ini_file.h"
#include "platform/registry_parse.h"
#include "profile/password.h"

namespace {

std::string& ScratchDir() {
  static std::string dir;
  return dir;
}

void RemoveScratch() {
  std::error_code ec;
  if (!ScratchDir().empty()) std::filesystem::remove_all(ScratchDir(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string tmpl = std::filesystem::temp_directory_path().string() + "/profile_fuzz_XXXXXX";
  if (mkdtemp(tmpl.data()) == nullptr) abort();
  ScratchDir() = tmpl;
  atexit(RemoveScratch);
  setenv("QRV_REGISTRY", (tmpl + "/no-such-registry.reg").c_str(), 1);
  setenv("TMPDIR", tmpl.c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);

  qrv::RegistryKeyMap keys = qrv::ParseRegistryText(text);
  for (const auto& [path, key] : keys) {
    if (qrv::NormalizeRegistryKey(path) != path) abort();  // stored paths are in lookup form
    for (const auto& [name, value] : key.values) {
      if (key.Find(name) != &value) abort();
    }
  }

  qrv::IniFile ini = qrv::IniFile::FromText(text);
  (void)ini.ReadString("DBE Setting", "MainAlias", "Rovura");
  (void)ini.ReadInteger("DBPasswordCtrl", "ServerPort", 211);
  qrv::StringList lines = ini.ReadSectionValues("WorkDLLPath");
  (void)lines;

  // Short inputs only: a decoding failure writes a report, which is slow.
  if (size <= 256) {
    std::string stored(text);
    std::string plain = qrv::DecodePassword(stored);
    if (plain != qrv::kPasswordError && !plain.empty()) {
      if (qrv::DecodePassword(qrv::EncodePassword(plain)) != plain) abort();
    }
  }
  return 0;
}
