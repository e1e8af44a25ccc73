// TCheckBox: a check box whose text is the converter's "Caption".
#ifndef QRV_CODEPAGE_UI_WIDGETS_CHECK_BOX_H_
#define QRV_CODEPAGE_UI_WIDGETS_CHECK_BOX_H_

#include <QCheckBox>

namespace qrv {

class TCheckBox : public QCheckBox {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ text WRITE setText)
  Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
  Q_PROPERTY(QFont Font READ font WRITE setFont)
 public:
  using QCheckBox::QCheckBox;
};

}  // namespace qrv

#endif  // QRV_CODEPAGE_UI_WIDGETS_CHECK_BOX_H_
