// TGroupBox: a group box whose title is the converter's "Caption".
#ifndef QRV_CODEPAGE_UI_WIDGETS_GROUP_BOX_H_
#define QRV_CODEPAGE_UI_WIDGETS_GROUP_BOX_H_

#include <QGroupBox>

namespace qrv {

class TGroupBox : public QGroupBox {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ title WRITE setTitle)
  Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
  Q_PROPERTY(QFont Font READ font WRITE setFont)
 public:
  using QGroupBox::QGroupBox;
};

}  // namespace qrv

#endif  // QRV_CODEPAGE_UI_WIDGETS_GROUP_BOX_H_
