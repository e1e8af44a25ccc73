// TDBNavigator: a bar of database navigation buttons (first, prior, next,
// last, insert, delete, edit, post, cancel, refresh), each with a hint; the
// hints are the converter's "Hints".
#ifndef QRV_CODEPAGE_UI_WIDGETS_DB_NAVIGATOR_H_
#define QRV_CODEPAGE_UI_WIDGETS_DB_NAVIGATOR_H_

#include <QStringList>
#include <QWidget>
#include <vector>

namespace qrv {

class TDBNavigator : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QStringList Hints READ Hints WRITE SetHints)
  Q_PROPERTY(QFont Font READ font WRITE setFont)
 public:
  explicit TDBNavigator(QWidget* parent = nullptr);
  QStringList Hints() const;
  // One hint per button, in button order; missing ones are empty.
  void SetHints(const QStringList& hints);

 private:
  std::vector<QWidget*> buttons_;  // children of the bar, in order
};

}  // namespace qrv

#endif  // QRV_CODEPAGE_UI_WIDGETS_DB_NAVIGATOR_H_
