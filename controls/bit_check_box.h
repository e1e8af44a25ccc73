// TBitCheckBox: a check box drawn entirely by the control from three glyph
// bitmaps (checked, unchecked, grayed). The library's own glyphs are 19 x 14
// pixels on an olive background that is the transparent colour; a glyph
// bitmap may hold two images side by side, the second shown while disabled.
//
// Clicking (mouse or Space) toggles the state and then emits OnClick, a Qt
// signal (the control has no event whose handler changes a value); the
// accelerator of the caption ("&x", Alt+x) takes the focus and toggles
// without OnClick. The widget owns its bitmaps. GUI thread only.
#ifndef QRV_CONTROLS_BIT_CHECK_BOX_H_
#define QRV_CONTROLS_BIT_CHECK_BOX_H_

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

namespace qrv {

class TBitCheckBox : public QWidget {
  Q_OBJECT
  Q_PROPERTY(TLeftRight Alignment READ Alignment WRITE SetAlignment)
  Q_PROPERTY(bool AllowGrayed READ AllowGrayed WRITE SetAllowGrayed)
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
  Q_PROPERTY(QImage CheckedGlyph READ CheckedGlyph WRITE SetCheckedGlyph STORED false)
  Q_PROPERTY(int CheckedNumGlyphs READ CheckedNumGlyphs WRITE SetCheckedNumGlyphs)
  Q_PROPERTY(QColor Color READ Color WRITE SetColor)
  Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
  Q_PROPERTY(QImage GrayedGlyph READ GrayedGlyph WRITE SetGrayedGlyph STORED false)
  Q_PROPERTY(int GrayedNumGlyphs READ GrayedNumGlyphs WRITE SetGrayedNumGlyphs)
  Q_PROPERTY(TCheckBoxState State READ State WRITE SetState)
  Q_PROPERTY(QImage UncheckedGlyph READ UncheckedGlyph WRITE SetUncheckedGlyph STORED false)
  Q_PROPERTY(int UncheckedNumGlyphs READ UncheckedNumGlyphs WRITE SetUncheckedNumGlyphs)

 public:
  enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
  Q_ENUM(TCheckBoxState)
  // taRightJustify: glyph at the left, caption to its right.
  enum TLeftRight { taLeftJustify, taRightJustify };
  Q_ENUM(TLeftRight)

  explicit TBitCheckBox(QWidget* parent = nullptr);

  // The library's own glyph of a state (19 x 14, olive background).
  static QImage LibraryGlyph(TCheckBoxState state);

  TLeftRight Alignment() const { return alignment_; }
  void SetAlignment(TLeftRight value);
  bool AllowGrayed() const { return allow_grayed_; }
  void SetAllowGrayed(bool value) { allow_grayed_ = value; }
  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  bool Checked() const { return state_ == cbChecked; }
  void SetChecked(bool value) { SetState(value ? cbChecked : cbUnchecked); }
  TCheckBoxState State() const { return state_; }
  void SetState(TCheckBoxState state);
  QColor Color() const { return color_; }
  void SetColor(const QColor& color);
  bool Ctl3D() const { return ctl3d_; }
  void SetCtl3D(bool value);

  // A null image restores the library's glyph. When the width is a multiple
  // of the height, the state's glyph count becomes width / height.
  QImage CheckedGlyph() const { return glyphs_[cbChecked]; }
  void SetCheckedGlyph(const QImage& image) { SetGlyph(cbChecked, image); }
  QImage UncheckedGlyph() const { return glyphs_[cbUnchecked]; }
  void SetUncheckedGlyph(const QImage& image) { SetGlyph(cbUnchecked, image); }
  QImage GrayedGlyph() const { return glyphs_[cbGrayed]; }
  void SetGrayedGlyph(const QImage& image) { SetGlyph(cbGrayed, image); }
  // Clamped to 1..2.
  int CheckedNumGlyphs() const { return num_glyphs_[cbChecked]; }
  void SetCheckedNumGlyphs(int n) { SetNumGlyphs(cbChecked, n); }
  int UncheckedNumGlyphs() const { return num_glyphs_[cbUnchecked]; }
  void SetUncheckedNumGlyphs(int n) { SetNumGlyphs(cbUnchecked, n); }
  int GrayedNumGlyphs() const { return num_glyphs_[cbGrayed]; }
  void SetGrayedNumGlyphs(int n) { SetNumGlyphs(cbGrayed, n); }

  // Unchecked becomes grayed (AllowGrayed) or checked; checked becomes
  // unchecked; grayed becomes checked.
  virtual void Toggle();

 signals:
  // A click toggled the state; sender is this control.
  void OnClick(QObject* sender);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool event(QEvent* event) override;
  // Toggle, OnClick, then the focus.
  virtual void Click();

 private:
  void SetGlyph(TCheckBoxState state, const QImage& image);
  void SetNumGlyphs(TCheckBoxState state, int n);
  void GrabAccelerator();

  QImage glyphs_[3];
  TLeftRight alignment_ = taRightJustify;
  TCheckBoxState state_ = cbUnchecked;
  bool allow_grayed_ = false;
  int num_glyphs_[3] = {1, 1, 1};
  QString caption_;
  QColor color_;
  bool ctl3d_ = true;
  int shortcut_id_ = 0;
};

}  // namespace qrv

#endif  // QRV_CONTROLS_BIT_CHECK_BOX_H_
