// The item drawing of owner-draw lists (combo boxes and list boxes): items
// drawn with the owning widget's font, and so with the character set the
// converter gave that font, whatever font the style would pick for item views.
#ifndef QRV_CODEPAGE_UI_WIDGETS_OWNER_DRAW_DELEGATE_H_
#define QRV_CODEPAGE_UI_WIDGETS_OWNER_DRAW_DELEGATE_H_

class QAbstractItemView;
class QWidget;

namespace qrv {

// Gives `view` the owner-draw delegate of `owner` (on: fixed items are one
// line of the owner's font high, variable ones as high as their text needs)
// or a plain one (off). The delegate replaced is deleted when it belonged to
// the view or to the owner.
void SetOwnerDrawDelegate(QAbstractItemView* view, QWidget* owner, bool on, bool variable);

}  // namespace qrv

#endif  // QRV_CODEPAGE_UI_WIDGETS_OWNER_DRAW_DELEGATE_H_
