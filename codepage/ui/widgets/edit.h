// TEdit: an edit box. Its "Text" is the user's data and is never converted.
#ifndef QRV_CODEPAGE_UI_WIDGETS_EDIT_H_
#define QRV_CODEPAGE_UI_WIDGETS_EDIT_H_

#include <QLineEdit>

namespace qrv {

class TEdit : public QLineEdit {
  Q_OBJECT
  Q_PROPERTY(QString Text READ text WRITE setText)
  Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
  Q_PROPERTY(QFont Font READ font WRITE setFont)
 public:
  using QLineEdit::QLineEdit;
};

}  // namespace qrv

#endif  // QRV_CODEPAGE_UI_WIDGETS_EDIT_H_
