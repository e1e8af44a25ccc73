// TStatusBar: a status bar made of panels (sections of text, left to right)
// whose texts are the converter's "Panels".
#ifndef QRV_CODEPAGE_UI_WIDGETS_STATUS_BAR_H_
#define QRV_CODEPAGE_UI_WIDGETS_STATUS_BAR_H_

#include <QStatusBar>
#include <QStringList>
#include <vector>

class QLabel;

namespace qrv {

// The texts of a status bar's panels.
struct TStatusPanels {
  QStringList texts;
};

class TStatusBar : public QStatusBar {
  Q_OBJECT
  Q_PROPERTY(qrv::TStatusPanels Panels READ Panels WRITE SetPanels)
  Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
  Q_PROPERTY(QFont Font READ font WRITE setFont)
 public:
  using QStatusBar::QStatusBar;
  // Adds a panel (a child of the bar) at the right; width 0 stretches it.
  void AddPanel(const QString& text, int width = 0);
  TStatusPanels Panels() const;
  // Sets the texts of the panels there are, in order.
  void SetPanels(const TStatusPanels& panels);

 private:
  std::vector<QLabel*> panels_;  // children of the bar, in order
};

}  // namespace qrv

Q_DECLARE_METATYPE(qrv::TStatusPanels)

#endif  // QRV_CODEPAGE_UI_WIDGETS_STATUS_BAR_H_
