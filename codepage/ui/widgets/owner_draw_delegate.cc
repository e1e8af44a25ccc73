#include "codepage/ui/widgets/owner_draw_delegate.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QStyledItemDelegate>

namespace qrv {
namespace {

// Draws the items of an owner-draw list with the owning widget's font.
class OwnerDrawDelegate : public QStyledItemDelegate {
 public:
  OwnerDrawDelegate(QWidget* owner, bool variable)
      : QStyledItemDelegate(owner), owner_(owner), variable_(variable) {}

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->font = owner_->font();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Fixed: every item as high as one line of the owner's font; variable:
    // as high as its own text needs.
    if (!variable_) size.setHeight(QFontMetrics(owner_->font()).height() + 4);
    return size;
  }

 private:
  QWidget* owner_;  // the delegate's parent
  bool variable_;
};

}  // namespace

void SetOwnerDrawDelegate(QAbstractItemView* view, QWidget* owner, bool on, bool variable) {
  QAbstractItemDelegate* old = view->itemDelegate();
  if (on) {
    view->setItemDelegate(new OwnerDrawDelegate(owner, variable));
  } else {
    view->setItemDelegate(new QStyledItemDelegate(view));
  }
  // The view does not own its delegate; the one replaced belonged to the view
  // or to the owning widget (Qt's own or one of ours) and goes now.
  if (old != nullptr && (old->parent() == view || old->parent() == owner)) old->deleteLater();
}

}  // namespace qrv
