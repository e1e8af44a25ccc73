// TComboBox: a combo box whose items are the converter's "Items". Its style
// decides whether the text is editable and whether the items are drawn by the
// box itself (owner-draw: with the box's font, so that the font's character
// set reaches the drop-down list too).
#ifndef QRV_CODEPAGE_UI_WIDGETS_COMBO_BOX_H_
#define QRV_CODEPAGE_UI_WIDGETS_COMBO_BOX_H_

#include <QComboBox>
#include <QStringList>

namespace qrv {

class TComboBox : public QComboBox {
  Q_OBJECT
  Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
  Q_PROPERTY(ComboStyle Style READ Style WRITE SetStyle)
  Q_PROPERTY(int ItemIndex READ currentIndex WRITE setCurrentIndex)
  Q_PROPERTY(QString Text READ currentText WRITE setEditText)
  Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
  Q_PROPERTY(QFont Font READ font WRITE setFont)
 public:
  enum ComboStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
  Q_ENUM(ComboStyle)

  explicit TComboBox(QWidget* parent = nullptr);
  QStringList Items() const;
  // Replaces the items; the selection is left to the caller (as a list box's
  // items assignment does, it ends with no item selected).
  void SetItems(const QStringList& items);
  ComboStyle Style() const { return style_; }
  void SetStyle(ComboStyle style);
  bool OwnerDraw() const { return style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable; }

 private:
  ComboStyle style_ = csDropDown;
};

}  // namespace qrv

#endif  // QRV_CODEPAGE_UI_WIDGETS_COMBO_BOX_H_
