// TListBox: a list box whose items are the converter's "Items"; owner-draw
// styles draw the items with the box's own font.
#ifndef QRV_CODEPAGE_UI_WIDGETS_LIST_BOX_H_
#define QRV_CODEPAGE_UI_WIDGETS_LIST_BOX_H_

#include <QListWidget>
#include <QStringList>

namespace qrv {

class TListBox : public QListWidget {
  Q_OBJECT
  Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
  Q_PROPERTY(ListStyle Style READ Style WRITE SetStyle)
  Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
  Q_PROPERTY(QFont Font READ font WRITE setFont)
 public:
  enum ListStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };
  Q_ENUM(ListStyle)

  explicit TListBox(QWidget* parent = nullptr);
  QStringList Items() const;
  void SetItems(const QStringList& items);
  ListStyle Style() const { return style_; }
  void SetStyle(ListStyle style);

 private:
  ListStyle style_ = lbStandard;
};

}  // namespace qrv

#endif  // QRV_CODEPAGE_UI_WIDGETS_LIST_BOX_H_
