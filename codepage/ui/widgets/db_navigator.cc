/*
 * Builds the navigator's row of ten tool buttons and maps a hint list onto their tooltips, button
 * by button in creation order.
 */
#include "codepage/ui/widgets/db_navigator.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace qrv {

TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent) {
  // Hint i belongs to the button made from glyph i, so this table fixes the hint order.
  static const char* const kGlyphs[] = {"|<", "<", ">", ">|", "+", "-", "^", "ok", "x", "@"};
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  for (const char* glyph : kGlyphs) {
    auto* b = new QToolButton(this);
    b->setText(QString::fromLatin1(glyph));
    row->addWidget(b);
    buttons_.push_back(b);
  }
}

QStringList TDBNavigator::Hints() const {
  QStringList hints;
  for (const QWidget* b : buttons_) hints << b->toolTip();
  return hints;
}

void TDBNavigator::SetHints(const QStringList& hints) {
  for (size_t i = 0; i < buttons_.size(); ++i) {
    // Missing hints clear tooltips: with three hints, buttons 3 to 9 get empty ones; hints past
    // the tenth are ignored.
    buttons_[i]->setToolTip(i < static_cast<size_t>(hints.size()) ? hints[static_cast<qsizetype>(i)]
                                                                  : QString());
  }
}

}  // namespace qrv
