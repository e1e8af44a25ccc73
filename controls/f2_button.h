// TF2Button: a look-up button bound to an edit (F2Control). It stands beside
// the edit (AutoAlign: same top and height, square, Gap pixels to the right)
// and, when clicked, emits OnClick (the signal of TGSpeedButton), then
// focuses the edit and sends the look-up request (lookup_request.h) for it to
// the edit's owner.
//
// The owner is the widget given at construction; without one it is the
// top-level window of the bound edit. Two buttons among the children of one
// parent may not serve the same edit: the second binding is refused with the
// message "不能同时有两个 F2Button 指到同一个 Edit.".
//
// Design mode (a form designer editing the button) is fixed at construction:
// only then the button follows its edit's moves and resizes, through an event
// filter on the edit. GUI thread only.
#ifndef QRV_CONTROLS_F2_BUTTON_H_
#define QRV_CONTROLS_F2_BUTTON_H_

#include <QPointer>
#include <QWidget>

#include "controls/g_speed_button.h"

namespace qrv {

class TF2Button : public TGSpeedButton {
  Q_OBJECT
  Q_PROPERTY(bool AutoAlign READ AutoAlign WRITE SetAutoAlign)
  Q_PROPERTY(QWidget* F2Control READ F2Control WRITE SetF2Control)
  Q_PROPERTY(int Gap READ Gap WRITE SetGapValue)

 public:
  explicit TF2Button(QWidget* parent = nullptr, QWidget* owner = nullptr, bool design_mode = false);
  ~TF2Button() override;

  bool AutoAlign() const { return auto_align_; }
  void SetAutoAlign(bool value);
  QWidget* F2Control() const { return control_; }
  // Binds `control` (null unbinds). Refused, with the message above, when
  // another TF2Button among this button's siblings serves it already.
  void SetF2Control(QWidget* control);
  quint8 Gap() const { return gap_; }
  void SetGap(quint8 gap);

  bool DesignMode() const { return design_mode_; }
  // Where the look-up request goes: the owner given at construction, else
  // the bound control's top-level window.
  QWidget* RequestTarget() const;

  // Places the button beside its bound control when bound and AutoAlign.
  void Align();

 protected:
  void Click() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetGapValue(int gap) { SetGap(static_cast<quint8>(gap)); }
  void InstallHook();
  void RemoveHook();

  bool auto_align_ = true;
  quint8 gap_ = 2;
  QPointer<QWidget> control_;
  QPointer<QWidget> owner_;
  bool design_mode_;
  bool hooked_ = false;
};

}  // namespace qrv

#endif  // QRV_CONTROLS_F2_BUTTON_H_
