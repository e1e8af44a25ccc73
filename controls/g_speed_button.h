// TGSpeedButton: a flat tool button whose picture is chosen by number from the
// picture library (see picture_source.h). Without a picture the button shows
// the number as its caption. A picture holds up to four glyph images side by
// side, as a speed button's glyph does: 1 up, 2 disabled, 3 pressed, 4 down
// (a checked button). A state whose image the picture lacks shows image 1
// (greyed, when disabled).
//
// A click emits OnClick, a Qt signal (the button has no event whose handler
// changes a value), before what a subclass adds to the click.
//
// Failures of the picture source are caught and shown as "读取 BMP 发生错误"
// through the error reporter (error_reporter.h). GUI thread only.
#ifndef QRV_CONTROLS_G_SPEED_BUTTON_H_
#define QRV_CONTROLS_G_SPEED_BUTTON_H_

#include <QImage>
#include <QToolButton>

namespace qrv {

class TGSpeedButton : public QToolButton {
  Q_OBJECT
  Q_PROPERTY(int GlyphIndex READ GlyphIndex WRITE SetGlyphIndex)
  Q_PROPERTY(int HintIndex READ HintIndex WRITE SetHintIndex)
  Q_PROPERTY(int NumGlyphs READ NumGlyphs WRITE SetNumGlyphs)
  Q_PROPERTY(QImage Glyph READ Glyph WRITE SetGlyph STORED false)

 public:
  explicit TGSpeedButton(QWidget* parent = nullptr);

  // Loads picture N (nothing happens when N is the current number): the
  // caption shows N; 0 or a number above the source's maximum clears the
  // picture; a loaded picture clears the caption and sets the glyph count.
  int GlyphIndex() const { return glyph_index_; }
  void SetGlyphIndex(int n);
  int HintIndex() const { return hint_index_; }
  void SetHintIndex(int n) { hint_index_ = n; }
  // Clamped to 1..4.
  int NumGlyphs() const { return num_glyphs_; }
  void SetNumGlyphs(int n);
  QImage Glyph() const { return glyph_; }
  void SetGlyph(const QImage& glyph);

 signals:
  // The button was clicked; sender is the button.
  void OnClick(QObject* sender);

 protected:
  // The click: emits OnClick. Subclasses add what follows it.
  virtual void Click();
  void changeEvent(QEvent* event) override;

 private:
  void ShowGlyph();
  // The glyph image (from 0) of the enabled button in its current state.
  int EnabledImage() const;

  int glyph_index_ = 0;
  int hint_index_ = 0;
  int num_glyphs_ = 1;
  QImage glyph_;
};

}  // namespace qrv

#endif  // QRV_CONTROLS_G_SPEED_BUTTON_H_
