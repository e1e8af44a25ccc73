// The parameters of the last export of each installation, kept in the
// client's settings (QSettings, the user's configuration) so that the next
// start offers them. An installation is known by its registry file.
#ifndef QRV_CLIENT_REMEMBERED_PARAMETERS_H_
#define QRV_CLIENT_REMEMBERED_PARAMETERS_H_

#include <QString>

#include "platform/variant.h"

namespace qrv {

// The installation of this process: the absolute path of its registry file.
QString CurrentInstallation();
// The parameters last remembered for `installation`; `fallback` when none
// are, or when what is kept is not a queue entry.
Variant RememberedParameters(const QString& installation, const Variant& fallback);
// Keeps `params` (a queue entry's parameter array) for `installation`.
void RememberParameters(const QString& installation, const Variant& params);

}  // namespace qrv

#endif  // QRV_CLIENT_REMEMBERED_PARAMETERS_H_
