#include "controls/g_speed_button.h"

#include <QEvent>
#include <QIcon>
#include <QPixmap>
#include <algorithm>

#include "controls/error_reporter.h"
#include "controls/picture_source.h"

namespace qrv {

TGSpeedButton::TGSpeedButton(QWidget* parent) : QToolButton(parent) {
  setAutoRaise(true);
  setFocusPolicy(Qt::NoFocus);  // a speed button never takes the focus
  connect(this, &QAbstractButton::clicked, this, [this] { Click(); });
}

void TGSpeedButton::Click() {
  if (OnClick) OnClick(this);
}

void TGSpeedButton::SetGlyphIndex(int n) {
  if (n == glyph_index_) return;
  glyph_index_ = n;
  setText(QString::number(n));
  try {
    PictureSource& source = CurrentPictureSource();
    if (n == 0 || n > source.MaxId()) {
      SetGlyph(QImage());
      return;
    }
    QImage picture;
    if (source.Load(&picture, n)) {
      setText(QString());
      glyph_ = picture;
      SetNumGlyphs(picture.height() > 0 ? picture.width() / picture.height() : 1);
    }
  } catch (...) {
    ReportError(this, QStringLiteral("读取 BMP 发生错误"));
  }
}

void TGSpeedButton::SetNumGlyphs(int n) {
  num_glyphs_ = std::clamp(n, 1, 2);
  ShowGlyph();
}

void TGSpeedButton::SetGlyph(const QImage& glyph) {
  glyph_ = glyph;
  ShowGlyph();
}

void TGSpeedButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) ShowGlyph();
  QToolButton::changeEvent(event);
}

// Image 0 while enabled; image 1 while disabled when the glyph holds two.
void TGSpeedButton::ShowGlyph() {
  if (glyph_.isNull()) {
    setIcon(QIcon());
    return;
  }
  int w = glyph_.width() / num_glyphs_;
  QIcon icon;
  QPixmap normal = QPixmap::fromImage(glyph_.copy(0, 0, w, glyph_.height()));
  icon.addPixmap(normal, QIcon::Normal);
  if (num_glyphs_ == 2) icon.addPixmap(QPixmap::fromImage(glyph_.copy(w, 0, w, glyph_.height())), QIcon::Disabled);
  setIconSize(QSize(w, glyph_.height()));
  setIcon(icon);
}

}  // namespace qrv
