// TPopupMenu: a popup menu. "OwnerDraw" draws the entries with the
// application's menu font (whose character set the converter sets) rather
// than leaving the font to the style.
#ifndef QRV_CODEPAGE_UI_WIDGETS_POPUP_MENU_H_
#define QRV_CODEPAGE_UI_WIDGETS_POPUP_MENU_H_

#include <QMenu>

namespace qrv {

class TPopupMenu : public QMenu {
  Q_OBJECT
  Q_PROPERTY(bool OwnerDraw READ OwnerDraw WRITE SetOwnerDraw)
 public:
  using QMenu::QMenu;
  bool OwnerDraw() const { return owner_draw_; }
  void SetOwnerDraw(bool on);

 private:
  bool owner_draw_ = false;
};

}  // namespace qrv

#endif  // QRV_CODEPAGE_UI_WIDGETS_POPUP_MENU_H_
