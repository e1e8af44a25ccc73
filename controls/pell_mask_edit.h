// TPellMaskEdit: the masked edit of the selection panel. Its mask is kept in
// the desktop notation (EditMask) and applied as a QLineEdit input mask
// (edit_mask.h). While SuppressChange is set the edit raises no OnChange.
//
// GUI thread only.
#ifndef QRV_CONTROLS_PELL_MASK_EDIT_H_
#define QRV_CONTROLS_PELL_MASK_EDIT_H_

#include <QLineEdit>
#include <functional>

namespace qrv {

class TPellMaskEdit : public QLineEdit {
  Q_OBJECT
  Q_PROPERTY(QString EditMask READ EditMask WRITE SetEditMask)

 public:
  explicit TPellMaskEdit(QWidget* parent = nullptr);

  QString EditMask() const { return edit_mask_; }
  void SetEditMask(const QString& mask);

  bool SuppressChange = false;
  // Raised when the text changes, unless SuppressChange is set.
  std::function<void(QObject* sender)> OnChange;

 private:
  QString edit_mask_;
};

}  // namespace qrv

#endif  // QRV_CONTROLS_PELL_MASK_EDIT_H_
