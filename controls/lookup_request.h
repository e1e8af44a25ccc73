// The look-up request: a control that wants a value picked for one of its
// edits (or its list) asks the form that owns it to open a look-up window.
// On the desktop this was window message 1034 (WM_USER + 10) with first
// parameter 0 and second parameter the control; here it is a QEvent of type
// QEvent::User + 1034 carrying that control, delivered synchronously with
// QCoreApplication::sendEvent to the owner widget. The owner answers it in
// its event() or customEvent() handler, for example by opening its look-up
// window and writing the chosen value into Control().
#ifndef QRV_CONTROLS_LOOKUP_REQUEST_H_
#define QRV_CONTROLS_LOOKUP_REQUEST_H_

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace qrv {

class LookupRequestEvent : public QEvent {
 public:
  static constexpr QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 1034);

  explicit LookupRequestEvent(QWidget* control) : QEvent(kType), control_(control) {}

  // The first parameter of the message: always 0.
  int WParam() const { return 0; }
  // The control for which a value is wanted (an edit or a list view).
  QWidget* Control() const { return control_; }

 private:
  QPointer<QWidget> control_;
};

// Sends the request for `control` to `owner` and returns when the owner has
// handled it. Nothing happens when `owner` is null.
void SendLookupRequest(QWidget* owner, QWidget* control);

}  // namespace qrv

#endif  // QRV_CONTROLS_LOOKUP_REQUEST_H_
