#include "codepage/ui/widgets/combo_box.h"

#include <QAbstractItemView>

#include "codepage/ui/widgets/owner_draw_delegate.h"

namespace qrv {

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent) { SetStyle(csDropDown); }

QStringList TComboBox::Items() const {
  QStringList items;
  for (int i = 0; i < count(); ++i) items << itemText(i);
  return items;
}

void TComboBox::SetItems(const QStringList& items) {
  clear();
  addItems(items);
  setCurrentIndex(-1);
}

void TComboBox::SetStyle(ComboStyle style) {
  style_ = style;
  // Only the drop-down and simple styles let the user type; owner-draw boxes
  // are drop-down lists drawn by the box.
  const int index = currentIndex();
  setEditable(style == csDropDown || style == csSimple);
  if (currentIndex() != index) setCurrentIndex(index);
  SetOwnerDrawDelegate(view(), this, OwnerDraw(), style == csOwnerDrawVariable);
}

}  // namespace qrv
