// TMenuItem: a menu entry; its text is the converter's "Caption", its status
// tip the "Hint".
#ifndef QRV_CODEPAGE_UI_WIDGETS_MENU_ITEM_H_
#define QRV_CODEPAGE_UI_WIDGETS_MENU_ITEM_H_

#include <QAction>

namespace qrv {

class TMenuItem : public QAction {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ text WRITE setText)
  Q_PROPERTY(QString Hint READ statusTip WRITE setStatusTip)
 public:
  using QAction::QAction;
};

}  // namespace qrv

#endif  // QRV_CODEPAGE_UI_WIDGETS_MENU_ITEM_H_
