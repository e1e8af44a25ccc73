/*
 * Binds a look-up button to one edit. SetF2Control refuses duplicates among siblings, and Align
 * places the button. Click focuses the edit and sends the look-up request. In design mode, an
 * event filter on the edit keeps the button aligned.
 */
#include "controls/f2_button.h"

#include <QEvent>

#include "controls/error_reporter.h"
#include "controls/lookup_request.h"

namespace qrv {

TF2Button::TF2Button(QWidget* parent, QWidget* owner, bool design_mode)
    : TGSpeedButton(parent), owner_(owner), design_mode_(design_mode) {
  setAutoRaise(true);
  SetGlyphIndex(8);
}

TF2Button::~TF2Button() { RemoveHook(); }

void TF2Button::SetAutoAlign(bool value) {
  auto_align_ = value;
  // Removing and then installing re-applies the hook; Align does nothing while AutoAlign is off.
  RemoveHook();
  InstallHook();
  Align();
}

void TF2Button::SetGap(quint8 gap) {
  if (gap == gap_) return;
  gap_ = gap;
  Align();
}

void TF2Button::SetF2Control(QWidget* control) {
  if (control == nullptr) {
    // The hook is removed while control_ still points at the old edit, whose filter it must drop;
    // the same order holds further down.
    RemoveHook();
    control_ = nullptr;
    return;
  }
  if (control == control_) return;
  if (QWidget* parent = parentWidget()) {
    for (TF2Button* other : parent->findChildren<TF2Button*>(Qt::FindDirectChildrenOnly)) {
      if (other != this && other->F2Control() == control) {
        ReportError(this, QStringLiteral("不能同时有两个 F2Button 指到同一个 Edit."));
        return;
      }
    }
  }
  RemoveHook();
  control_ = control;
  InstallHook();
  Align();
}

QWidget* TF2Button::RequestTarget() const {
  // owner_ is a QPointer, so a destroyed owner falls back to the edit's window.
  if (owner_) return owner_;
  return control_ ? control_->window() : nullptr;
}

void TF2Button::Align() {
  if (!control_ || !auto_align_) return;
  int h = control_->height();
  // An edit at x 10, width 100 and height 21 with Gap 2 puts a 21 x 21 button at x 112.
  setGeometry(control_->x() + control_->width() + gap_, control_->y(), h, h);
}

void TF2Button::Click() {
  TGSpeedButton::Click();
  if (!control_ || !control_->isEnabled()) return;
  if (control_->focusPolicy() != Qt::NoFocus && control_->isVisible())
    control_->setFocus(Qt::OtherFocusReason);
  // The request is sent only if the edit actually took the focus, so a NoFocus or hidden edit gets
  // none.
  if (control_->hasFocus()) SendLookupRequest(RequestTarget(), control_);
}

// The design-mode hook: the bound control's events reach the control first
// (the filter never consumes them), then a move or resize re-aligns the button.
void TF2Button::InstallHook() {
  if (!design_mode_ || !control_ || hooked_) return;
  control_->installEventFilter(this);
  hooked_ = true;
}

void TF2Button::RemoveHook() {
  if (!hooked_) return;
  if (control_) control_->removeEventFilter(this);
  hooked_ = false;
}

bool TF2Button::eventFilter(QObject* watched, QEvent* event) {
  if (watched == control_) {
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
      Align();
    } else if (event->type() == QEvent::Destroy) {
      // Marks the hook gone when the edit is destroyed, so RemoveHook has nothing left to undo.
      hooked_ = false;
    }
  }
  return TGSpeedButton::eventFilter(watched, event);
}

}  // namespace qrv
