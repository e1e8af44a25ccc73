/*
 * Emits OnChange for each text change while SuppressChange is unset, and stores the desktop mask
 * while applying its Qt translation.
 */
#include "controls/pell_mask_edit.h"

#include "controls/edit_mask.h"

namespace qrv {

TPellMaskEdit::TPellMaskEdit(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textChanged, this, [this] {
    if (!SuppressChange) emit OnChange(this);
  });
}

void TPellMaskEdit::SetEditMask(const QString& mask) {
  edit_mask_ = mask;
  setInputMask(ToQtInputMask(mask));
}

}  // namespace qrv
