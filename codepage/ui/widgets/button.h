// TButton: a push button whose text is the converter's "Caption".
#ifndef QRV_CODEPAGE_UI_WIDGETS_BUTTON_H_
#define QRV_CODEPAGE_UI_WIDGETS_BUTTON_H_

#include <QPushButton>

namespace qrv {

class TButton : public QPushButton {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ text WRITE setText)
  Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
  Q_PROPERTY(QFont Font READ font WRITE setFont)
 public:
  using QPushButton::QPushButton;
};

}  // namespace qrv

#endif  // QRV_CODEPAGE_UI_WIDGETS_BUTTON_H_
