// TLabel: a label whose text is the converter's "Caption".
#ifndef QRV_CODEPAGE_UI_WIDGETS_LABEL_H_
#define QRV_CODEPAGE_UI_WIDGETS_LABEL_H_

#include <QLabel>

namespace qrv {

class TLabel : public QLabel {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ text WRITE setText)
  Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
  Q_PROPERTY(QFont Font READ font WRITE setFont)
 public:
  using QLabel::QLabel;
};

}  // namespace qrv

#endif  // QRV_CODEPAGE_UI_WIDGETS_LABEL_H_
