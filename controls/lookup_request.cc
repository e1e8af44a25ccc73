/*
 * Sends a look-up request event to the owner widget synchronously, and does nothing when the owner
 * is null.
 */
#include "controls/lookup_request.h"

#include <QCoreApplication>

namespace qrv {

void SendLookupRequest(QWidget* owner, QWidget* control) {
  if (owner == nullptr) return;
  LookupRequestEvent event(control);
  QCoreApplication::sendEvent(owner, &event);
}

}  // namespace qrv
