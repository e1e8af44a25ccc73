/*
 * Adds sunken label panels to the bar and reads or writes their texts in panel order.
 */
#include "codepage/ui/widgets/status_bar.h"

#include <QLabel>

namespace qrv {

void TStatusBar::AddPanel(const QString& text, int width) {
  auto* panel = new QLabel(text, this);
  if (width > 0) panel->setMinimumWidth(width);
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Sunken);
  // A sized panel keeps its width (stretch 0); a zero-width one takes spare room.
  addWidget(panel, width > 0 ? 0 : 1);
  panels_.push_back(panel);
}

TStatusPanels TStatusBar::Panels() const {
  TStatusPanels p;
  for (const QLabel* l : panels_) p.texts << l->text();
  return p;
}

void TStatusBar::SetPanels(const TStatusPanels& panels) {
  // Stops at the shorter list: extra texts are dropped, and extra panels keep their text.
  for (size_t i = 0; i < panels_.size() && i < static_cast<size_t>(panels.texts.size()); ++i) {
    panels_[i]->setText(panels.texts[static_cast<qsizetype>(i)]);
  }
}

}  // namespace qrv
