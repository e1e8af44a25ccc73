// TMemo: a plain-text memo whose lines are the converter's "Lines".
#ifndef QRV_CODEPAGE_UI_WIDGETS_MEMO_H_
#define QRV_CODEPAGE_UI_WIDGETS_MEMO_H_

#include <QPlainTextEdit>
#include <QStringList>

namespace qrv {

class TMemo : public QPlainTextEdit {
  Q_OBJECT
  Q_PROPERTY(QStringList Lines READ Lines WRITE SetLines)
  Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
  Q_PROPERTY(QFont Font READ font WRITE setFont)
 public:
  using QPlainTextEdit::QPlainTextEdit;
  // The lines of the text; an empty memo has none.
  QStringList Lines() const;
  void SetLines(const QStringList& lines);
};

}  // namespace qrv

#endif  // QRV_CODEPAGE_UI_WIDGETS_MEMO_H_
