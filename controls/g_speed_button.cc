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
  // The pressed and the down image follow the button's state.
  connect(this, &QAbstractButton::pressed, this, [this] { ShowGlyph(); });
  connect(this, &QAbstractButton::released, this, [this] { ShowGlyph(); });
  connect(this, &QAbstractButton::toggled, this, [this] { ShowGlyph(); });
}

void TGSpeedButton::Click() { emit OnClick(this); }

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
  num_glyphs_ = std::clamp(n, 1, 4);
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

// Down (a checked button) before pressed, each only when the picture has
// its image; else the up image.
int TGSpeedButton::EnabledImage() const {
  if (isCheckable() && isChecked()) return num_glyphs_ >= 4 ? 3 : 0;
  if (isDown()) return num_glyphs_ >= 3 ? 2 : 0;
  return 0;
}

// The disabled state shows image 2 of the picture, else the shown image
// greyed by the style.
void TGSpeedButton::ShowGlyph() {
  if (glyph_.isNull()) {
    setIcon(QIcon());
    return;
  }
  const int w = glyph_.width() / num_glyphs_;
  auto image = [&](int i) { return QPixmap::fromImage(glyph_.copy(i * w, 0, w, glyph_.height())); };
  QIcon icon;
  icon.addPixmap(image(EnabledImage()), QIcon::Normal);
  if (num_glyphs_ >= 2) icon.addPixmap(image(1), QIcon::Disabled);
  setIconSize(QSize(w, glyph_.height()));
  setIcon(icon);
}

}  // namespace qrv
