/*
 * Paints a check box by hand from one glyph image per state, whose defaults are built pixel by
 * pixel, and changes its state on clicks, Space and the caption's accelerator. Setters store a
 * value and repaint. Toggle steps the state, and Click adds OnClick and the focus. paintEvent lays
 * out the caption, the focus frame and the state's glyph image with its corner colour masked out.
 */
#include "controls/bit_check_box.h"

#include <QApplication>
#include <QBitmap>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QShortcutEvent>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <algorithm>

namespace qrv {
namespace {

// The library's glyphs, 19 x 14, drawn here pixel by pixel: a raised grey box
// on olive (the transparent colour); a blue tick for checked, a blue
// question mark for grayed. Colours from the 16-colour palette.
const char* const kBox[14] = {"ooowwwwwwwwwwwwkooo", "ooowggggggggggdkooo", "ooowggggggggggdkooo",
                              "ooowggggggggggdkooo", "ooowggggggggggdkooo", "ooowggggggggggdkooo",
                              "ooowggggggggggdkooo", "ooowggggggggggdkooo", "ooowggggggggggdkooo",
                              "ooowggggggggggdkooo", "ooowggggggggggdkooo", "ooowdddddddddddkooo",
                              "oookkkkkkkkkkkkkooo", "ooooooooooooooooooo"};

// One row of a mark: the row y and the columns in it that are painted in the mark colour.
struct Mark {
  int y;
  std::initializer_list<int> xs;
};
const Mark kTick[] = {
    {3, {11, 12}},  {4, {10, 11, 12}}, {5, {5, 9, 10, 11}}, {6, {5, 6, 8, 9, 10}}, {7, {5, 6, 7, 8, 9}},
    {8, {6, 7, 8}}, {9, {7}}};
const Mark kQuestion[] = {{2, {7, 8, 9, 10}}, {3, {6, 7, 10, 11}}, {4, {10, 11}}, {5, {9, 10}},
                          {6, {8, 9}},        {7, {8, 9}},         {9, {8, 9}}};

// Each character of kBox picks the colour-table entry at its position in codes ('o' is entry 0),
// then every mark pixel is overwritten with entry 5; null marks with count 0 give the bare box.
QImage DrawGlyph(const Mark* marks, int count) {
  QImage image(19, 14, QImage::Format_Indexed8);
  image.setColorTable({qRgb(128, 128, 0), qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(128, 128, 128),
                       qRgb(192, 192, 192), qRgb(0, 0, 255)});
  const QString codes = QStringLiteral("owkdgb");
  for (int y = 0; y < 14; ++y) {
    for (int x = 0; x < 19; ++x) image.setPixel(x, y, codes.indexOf(QLatin1Char(kBox[y][x])));
  }
  for (int i = 0; i < count; ++i) {
    for (int x : marks[i].xs) image.setPixel(x, marks[i].y, 5);
  }
  return image;
}

// A glyph image with its transparent colour (the bottom-left pixel, as the
// desktop's bitmaps have it) cut out.
QPixmap Transparent(const QImage& image) {
  QPixmap pixmap = QPixmap::fromImage(image);
  // Returns before the corner pixel is read, which a null image does not have.
  if (image.isNull()) return pixmap;
  QColor transparent = image.pixelColor(0, image.height() - 1);
  pixmap.setMask(QBitmap::fromImage(image.createMaskFromColor(transparent.rgb(), Qt::MaskInColor)));
  return pixmap;
}

}  // namespace

QImage TBitCheckBox::LibraryGlyph(TCheckBoxState state) {
  switch (state) {
    case cbChecked:
      return DrawGlyph(kTick, std::size(kTick));
    case cbGrayed:
      return DrawGlyph(kQuestion, std::size(kQuestion));
    default:
      return DrawGlyph(nullptr, 0);
  }
}

TBitCheckBox::TBitCheckBox(QWidget* parent) : QWidget(parent) {
  for (TCheckBoxState s : {cbUnchecked, cbChecked, cbGrayed}) glyphs_[s] = LibraryGlyph(s);
  resize(97, 17);
  // StrongFocus lets both Tab and a click focus the box, which paintEvent shows with a focus
  // frame.
  setFocusPolicy(Qt::StrongFocus);
  color_ = palette().color(QPalette::Window);
  // The caption follows the object name while it has not been set otherwise.
  connect(this, &QObject::objectNameChanged, this, [this](const QString& name) {
    // qrv_named_caption remembers the caption last taken from the name; a caption set any other
    // way differs from it, so later renames leave that caption alone.
    if (caption_.isEmpty() || caption_ == property("qrv_named_caption").toString()) {
      SetCaption(name);
      setProperty("qrv_named_caption", name);
    }
  });
}

void TBitCheckBox::SetAlignment(TLeftRight value) {
  if (alignment_ == value) return;
  alignment_ = value;
  update();
}

void TBitCheckBox::SetCaption(const QString& caption) {
  if (caption_ == caption) return;
  caption_ = caption;
  GrabAccelerator();
  update();
}

void TBitCheckBox::GrabAccelerator() {
  // At most one accelerator stays grabbed: the previous one is released before the caption's new
  // mnemonic, such as Alt+S for "&Save", is grabbed. A caption without one leaves shortcut_id_ at
  // 0.
  if (shortcut_id_ != 0) releaseShortcut(shortcut_id_);
  shortcut_id_ = 0;
  QKeySequence key = QKeySequence::mnemonic(caption_);
  if (!key.isEmpty()) shortcut_id_ = grabShortcut(key);
}

void TBitCheckBox::SetState(TCheckBoxState state) {
  if (state_ == state) return;
  state_ = state;
  update();
}

void TBitCheckBox::SetColor(const QColor& color) {
  color_ = color;
  update();
}

void TBitCheckBox::SetCtl3D(bool value) {
  if (ctl3d_ == value) return;
  ctl3d_ = value;
  update();
}

void TBitCheckBox::SetGlyph(TCheckBoxState state, const QImage& image) {
  glyphs_[state] = image.isNull() ? LibraryGlyph(state) : image;
  const QImage& g = glyphs_[state];
  // A 38 x 14 image sets the count to 2, and 57 x 19 gives 3, which is clamped to 2; other widths
  // keep the count.
  if (g.height() > 0 && g.width() % g.height() == 0) SetNumGlyphs(state, g.width() / g.height());
  update();
}

void TBitCheckBox::SetNumGlyphs(TCheckBoxState state, int n) {
  num_glyphs_[state] = std::clamp(n, 1, 2);  // a check box has no pressed or down image
  update();
}

void TBitCheckBox::Toggle() {
  switch (state_) {
    case cbUnchecked:
      SetState(allow_grayed_ ? cbGrayed : cbChecked);
      break;
    case cbChecked:
      SetState(cbUnchecked);
      break;
    case cbGrayed:
      SetState(cbChecked);
      break;
  }
}

void TBitCheckBox::Click() {
  Toggle();
  // Emitted after Toggle, so a handler of OnClick reads the new state.
  emit OnClick(this);
  if (isEnabled() && isVisible() && focusPolicy() != Qt::NoFocus) setFocus(Qt::MouseFocusReason);
}

void TBitCheckBox::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  // Only a left-button release inside the box clicks; releasing after dragging out cancels the
  // click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Click();
}

void TBitCheckBox::keyPressEvent(QKeyEvent* event) {
  QWidget::keyPressEvent(event);
  if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
    event->accept();
    Click();
  }
}

bool TBitCheckBox::event(QEvent* event) {
  if (event->type() == QEvent::Shortcut &&
      static_cast<QShortcutEvent*>(event)->shortcutId() == shortcut_id_) {
    // The shortcut is consumed even when the box is disabled or unfocusable; Toggle runs only if
    // the focus actually arrived, and OnClick is not emitted.
    if (isEnabled() && focusPolicy() != Qt::NoFocus) {
      setFocus(Qt::ShortcutFocusReason);
      if (hasFocus()) Toggle();
    }
    return true;
  }
  return QWidget::event(event);
}

void TBitCheckBox::changeEvent(QEvent* event) {
  switch (event->type()) {
    // These change the caption's colour or metrics, or which glyph image is drawn.
    case QEvent::EnabledChange:
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
      update();
      break;
    default:
      break;
  }
  QWidget::changeEvent(event);
}

// Both focus handlers repaint so the focus frame around the caption appears or goes away.
void TBitCheckBox::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

void TBitCheckBox::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

void TBitCheckBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QRect client = rect();
  painter.fillRect(client, color_);

  const QImage& bitmap = glyphs_[state_];
  int count = num_glyphs_[state_];
  // Width of one image in the state's bitmap: a 38-pixel bitmap holding two images gives 19.
  int w = bitmap.width() / count;

  QFontMetrics fm(font());
  // The caption less one "&": the marker of its accelerator ("&&" shows one "&").
  int text_width = fm.horizontalAdvance(caption_);
  if (caption_.contains(QLatin1Char('&'))) text_width -= fm.horizontalAdvance(QLatin1Char('&'));
  int text_height = fm.height();
  QRect caption;
  caption.setLeft(alignment_ == taRightJustify ? w + 4 : 1);
  // Centred on the text height and raised 2 pixels: a 17-pixel box with 13-pixel text gives top 0
  // and height 16.
  caption.setTop(((client.height() - text_height) / 2) - 2);
  caption.setWidth(text_width);
  caption.setHeight(text_height + 3);
  caption = caption.intersected(client);

  int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
  if (isEnabled()) {
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(caption, flags, caption_);
  } else {
    // A lighter copy one pixel down and right, under the disabled text, gives the 3D look; without
    // Ctl3D only the flat disabled colour is drawn.
    if (ctl3d_) {
      painter.setPen(palette().color(QPalette::Light));
      painter.drawText(caption.translated(1, 1), flags, caption_);
    }
    painter.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
    painter.drawText(caption, flags, caption_);
  }

  if (hasFocus()) {
    QRect focus = caption.adjusted(-1, -1, 1, 1);
    focus.setLeft(std::max(focus.left(), 0));
    focus.setTop(std::max(focus.top(), 0));
    focus.setBottom(std::min(focus.bottom(), height() - 1));
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = focus;
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
  }

  // The glyph sits at the left for taRightJustify, else flush right: 97 - 19 = 78 at the default
  // size.
  int left = alignment_ == taRightJustify ? 0 : client.width() - w;
  int top = (client.height() - bitmap.height()) / 2;
  // The second image of a two-image bitmap is shown while disabled; otherwise the first image is
  // shown.
  int image = (!isEnabled() && count == 2) ? 1 : 0;
  QImage source = bitmap.copy(image * w, 0, w, bitmap.height());
  painter.drawPixmap(left, top, Transparent(source));
}

}  // namespace qrv
