/*
 * Sets the box's items and switches item drawing between the plain delegate and the owner-draw
 * one.
 */
#include "codepage/ui/widgets/list_box.h"

#include "codepage/ui/widgets/owner_draw_delegate.h"

namespace qrv {

TListBox::TListBox(QWidget* parent) : QListWidget(parent) {}

QStringList TListBox::Items() const {
  QStringList items;
  for (int i = 0; i < count(); ++i) items << item(i)->text();
  return items;
}

void TListBox::SetItems(const QStringList& items) {
  clear();
  addItems(items);
}

void TListBox::SetStyle(ListStyle style) {
  style_ = style;
  // Both owner-draw styles switch it on; only lbOwnerDrawVariable sizes items by their text.
  SetOwnerDrawDelegate(this, this, style != lbStandard, style == lbOwnerDrawVariable);
}

}  // namespace qrv
