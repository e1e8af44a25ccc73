// The points where the profile readers (quintor_ini.h) may read differently,
// one plug-in build from another. The default is the full reading; the
// caller passes its build's rules (the plug-in's table of builds,
// batch/build_traits.h).
//
// A plain value; thread-safe.
#ifndef QRV_PROFILE_READER_RULES_H_
#define QRV_PROFILE_READER_RULES_H_

namespace qrv {

struct ProfileReaderRules {
  // Whether the conversion modes are first computed from the initial values,
  // so that a read that stops early (no installation key) leaves them set;
  // otherwise they stay 0 until the profile has been read.
  bool modes_from_initial_values = true;
  // Whether the server reader looks up the server name of the main alias in
  // the alias configuration.
  bool looks_up_alias_server_name = true;

  friend constexpr bool operator==(const ProfileReaderRules&, const ProfileReaderRules&) = default;
};

}  // namespace qrv

#endif  // QRV_PROFILE_READER_RULES_H_
