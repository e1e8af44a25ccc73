// TPellMaskEdit: the masked edit of the selection panel. Its mask is kept in
// the desktop notation (EditMask) and applied as a QLineEdit input mask
// (edit_mask.h). A change of the text emits OnChange, a Qt signal, unless
// SuppressChange is set.
//
// GUI thread only.
#ifndef QRV_CONTROLS_PELL_MASK_EDIT_H_
#define QRV_CONTROLS_PELL_MASK_EDIT_H_

#include <QLineEdit>

namespace qrv {

class TPellMaskEdit : public QLineEdit {
  Q_OBJECT
  Q_PROPERTY(QString EditMask READ EditMask WRITE SetEditMask)

 public:
  explicit TPellMaskEdit(QWidget* parent = nullptr);

  QString EditMask() const { return edit_mask_; }
  void SetEditMask(const QString& mask);

  // Set around changes the edit makes to itself (a scope guard restores it).
  bool SuppressChange = false;

 signals:
  // The text changed while SuppressChange was not set; sender is the edit.
  void OnChange(QObject* sender);

 private:
  QString edit_mask_;
};

}  // namespace qrv

#endif  // QRV_CONTROLS_PELL_MASK_EDIT_H_
