// ledger_gen: creates an installation whose company database holds a
// generated ledger of the given size, and prints the path of its queue entry.
//
//   ledger_gen DIR [--accounts N] [--vouchers V] [--lines K] [--shape year|uniform] [--log Y|N]
//              [--lib-dir D] [--postgresql CONNECTION [--libpq]]
#include <limits.h>
#include <stdlib.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <string>

#include "demo/installation.h"
#include "demo/synthetic_ledger.h"
#include "platform/os.h"

namespace {

// build/lib beside build/bin, where the host finds its plug-in.
std::string DefaultLibDir() {
  // The path is relative to the executable's directory.
  const std::string dir = qrv::ExecutableDir() + "/../lib";
  char resolved[PATH_MAX];
  // realpath resolves the ".." and any links. When it fails, for instance because the directory
  // does not exist, the unresolved path is used as it is.
  return realpath(dir.c_str(), resolved) ? resolved : dir;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"ledger_gen: an installation with a generated ledger, for benchmarks"};
  std::string dir;
  qrv::SyntheticLedgerSize size;
  // A year of a mid-sized company: 1,000,000 voucher lines.
  size.accounts = 1000;
  // 200,000 vouchers of 5 lines each give the 1,000,000 lines.
  size.vouchers = 200000;
  size.lines_per_voucher = 5;
  qrv::InstallationOptions options;
  options.lib_dir = DefaultLibDir();
  app.add_option("DIR", dir, "installation directory (an earlier installation there is replaced)")
      ->required();
  app.add_option("--accounts", size.accounts, "accounts in the chart (at least 10)")
      ->capture_default_str()
      ->check(CLI::Range(int64_t{10}, int64_t{1} << 40));
  app.add_option("--vouchers", size.vouchers, "vouchers")
      ->capture_default_str()
      ->check(CLI::Range(int64_t{0}, int64_t{1} << 40));
  app.add_option("--lines", size.lines_per_voucher, "lines per voucher (at least 2)")
      ->capture_default_str()
      ->check(CLI::Range(2, 1000));
  std::string shape = "year";
  app.add_option("--shape", shape,
                 "year: data shaped like a real year (long summaries, some with tabs, quotes and breaks; "
                 "null quantities and foreign amounts); uniform: short plain summaries, no nulls")
      ->capture_default_str()
      ->check(CLI::IsMember({"year", "uniform"}));
  app.add_option("--log", options.log_switch, "log switch of the queue entry")
      ->capture_default_str()
      ->check(CLI::IsMember({"Y", "N"}));
  app.add_option("--lib-dir", options.lib_dir, "directory of qrvservices.so and GLEX07S.so")
      ->capture_default_str();
  app.add_option("--postgresql", options.postgresql,
                 "load the ledger into this PostgreSQL database (ODBC connection string) and point the "
                 "installation at it");
  app.add_flag("--libpq", options.postgresql_libpq,
               "with --postgresql: the installation reaches the server through the native PostgreSQL driver "
               "(libpq) instead of ODBC");
  // On a parse error or --help, this macro returns from main with CLI11's exit code.
  CLI11_PARSE(app, argc, argv);
  // The IsMember check admits only "year" or "uniform", so anything that is not "year" is uniform.
  size.shape = shape == "year" ? qrv::LedgerShape::kYear : qrv::LedgerShape::kUniform;

  // Progress is written only to a terminal, so redirected standard error gets no carriage-return
  // lines.
  const bool tty = isatty(STDERR_FILENO);
  size.progress = [tty](int64_t done, int64_t total) {
    // "\r" rewrites the same line each time. The newline comes once, when done reaches total.
    if (tty)
      std::fprintf(stderr, "\rledger_gen: %lld of %lld vouchers", static_cast<long long>(done),
                   static_cast<long long>(total));
    if (tty && done == total) std::fprintf(stderr, "\n");
  };
  options.dir = dir;
  // size is captured by reference, so the callback is valid only while main's size lives.
  // CreateInstallation runs inside main, so it is in scope.
  options.fill_ledger = [&size](qrv::SqliteFile& db, const qrv::LedgerContext& context) {
    qrv::FillSyntheticLedger(db, context, size);
  };
  try {
    const qrv::InstallationPaths paths = qrv::CreateInstallation(options);
    // Standard output carries only the entry's path, so a script can capture it. Errors go to
    // standard error with status 1.
    std::cout << paths.entry_file << "\n";
  } catch (const std::exception& e) {
    std::cerr << "ledger_gen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
