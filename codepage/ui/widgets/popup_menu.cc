/*
 * On adopts the application's QMenu font; off keeps the current one.
 */
#include "codepage/ui/widgets/popup_menu.h"

#include <QApplication>

namespace qrv {

void TPopupMenu::SetOwnerDraw(bool on) {
  owner_draw_ = on;
  if (on) setFont(QApplication::font("QMenu"));
}

}  // namespace qrv
