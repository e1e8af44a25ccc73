// TfrmStatusWindow: the progress window of the batch phase on the desktop, a
// form of the UI library derived from TQVForm; it shows what the batch
// module's TfrmStatus (batch/ui/status_form.h) keeps: which job and queue
// entry is being processed (captions by job kind) and a gauge with the share
// of the rows done. The plug-in reaches it through the C interface of
// batch/ui/status_window_api.h, with its build's rules (ProgressWindowRules).
//
// Designs: the compact one has a client area of 424 x 55, single border with
// the system menu only, centred on the screen; a frame (Bevel1) at 10,10 of
// 405 x 37, the gauge (StatusBar) at 17,22 of 389 x 18, the label (Label1) at
// 17,3; fonts 宋体 (a CJK face where it is missing) of 13 pixels. The large
// one: 501 x 65, frame 478 x 43 at 12,12, gauge 460 x 21 at 20,26, label at
// 20,4, fonts of 16 pixels.
//
// Where texts are converted through language objects, Start first makes sure
// that a language object exists when texts are to be converted
// ("LingoS.Class1" with the server profile for the kinds B, R and T,
// "LingoC.Class1" with the client profile otherwise), held in one holder for
// all progress windows of the process, an object of each kind, and released
// when a window is destroyed; label and form are converted only while one is
// held.
//
// Lives on the thread that created it; owned by whoever created it.
#ifndef QRV_BATCH_UI_QT_STATUS_WINDOW_H_
#define QRV_BATCH_UI_QT_STATUS_WINDOW_H_

#include <QFrame>
#include <QWidget>
#include <string>

#include "batch/ui/qt/gauge.h"
#include "batch/ui/status_window_api.h"
#include "codepage/ui/qv_form.h"
#include "codepage/ui/widgets/label.h"

namespace qrv::ui {

class QRV_EXPORT TfrmStatusWindow : public TQVForm {
  Q_OBJECT
 public:
  // A hidden window of the design and with the converter `rules` give. The
  // converter's failure (through the language library: the library missing)
  // propagates as Exception.
  explicit TfrmStatusWindow(const ProgressWindowRules& rules = {}, QWidget* parent = nullptr);
  ~TfrmStatusWindow() override;

  // Captions for the kind (compared in upper case; the caption uses the kind
  // as given) and the identifier, gauge range min..max at 0, conversion,
  // shown and repainted. Through language objects: Exception when the object
  // cannot be created.
  void Start(const std::string& kind, const std::string& id, int min, int max);
  // Gauge + 1; the pending events are processed so that the window repaints.
  void Step();

  QFrame* const Bevel1;
  TGauge* const StatusBar;
  TLabel* const Label1;

 private:
  bool ThroughLanguageObjects() const;
  void EnsureLanguageObject(const std::string& upper_kind);
};

}  // namespace qrv::ui

#endif  // QRV_BATCH_UI_QT_STATUS_WINDOW_H_
