// The glyph check box, the glyph speed button and the look-up button on real
// widgets: states and clicks, glyph counts, the picture source, binding and
// the look-up request.
#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <vector>

#include "controls/bit_check_box.h"
#include "controls/f2_button.h"
#include "controls/g_speed_button.h"
#include "controls/lookup_request.h"
#include "controls/picture_library.h"
#include "controls/picture_source.h"
#include "gtest/gtest.h"
#include "tests/support/qt/widget_test.h"

namespace qrv {
namespace {

using testing::RecordedErrors;
using testing::SaveScreenshot;
using testing::ShowActive;

// A widget that records the look-up requests it receives.
class RequestRecorder : public QWidget {
 public:
  // One record per request: the event's first parameter, the control it names, and whether that
  // control already had the focus when the event arrived. The last field shows whether the button
  // focused the edit before sending.
  struct Request {
    int wparam;
    QWidget* control;
    bool control_had_focus;
  };
  std::vector<Request> requests;

 protected:
  // Look-up requests are recorded and consumed by returning true. Every other event goes to
  // QWidget::event, so the widget still shows, paints and takes input. Because the request is sent
  // with sendEvent, the record is there as soon as the click returns.
  bool event(QEvent* event) override {
    if (event->type() == LookupRequestEvent::kType) {
      auto* request = static_cast<LookupRequestEvent*>(event);
      // Control() reads through a QPointer, so it is null once the control is destroyed; focus is
      // queried only when it is not null.
      requests.push_back({request->WParam(), request->Control(),
                          request->Control() != nullptr && request->Control()->hasFocus()});
      return true;
    }
    return QWidget::event(event);
  }
};

// A picture source that counts its calls and can be made to fail.
class CountingSource : public PictureSource {
 public:
  // The counters show how often a button reaches the source. A test can then prove that a repeated
  // glyph index causes no call.
  int max_calls = 0;
  int load_calls = 0;
  bool fail = false;
  // The call is counted before the throw, so a failing source still shows it was asked. With fail
  // set, the exception leaves the button to catch and report it.
  int MaxId() override {
    ++max_calls;
    if (fail) throw std::runtime_error("picture library broken");
    return GetMaxBmpID();
  }
  // Delegates to the picture library, so the pictures loaded are the library's own.
  bool Load(QImage* bitmap, int number) override {
    ++load_calls;
    return LoadBmp(bitmap, number);
  }
};

// Scope guard: it installs a source for one test and puts the previous one back when destroyed, so
// a counting or failing source does not stay installed for later tests. It is declared after the
// source it installs, so it is destroyed first.
class InstalledSource {
 public:
  explicit InstalledSource(PictureSource* source) : previous_(SetPictureSource(source)) {}
  ~InstalledSource() { SetPictureSource(previous_); }

 private:
  PictureSource* previous_;
};

// Images of height h side by side, filled with `left` and then `right`;
// the bottom-left pixel of each image is olive, the transparent colour.
QImage Solid(int w, int h, QColor left, QColor right) {
  // Worked example: Solid(38, 19, red, blue) fills the image blue, paints the first 19 x 19 square
  // red, then marks (0, 18) and (19, 18) olive. Only one pixel per image changes, so a sample at
  // the centre stays on the solid colour.
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(right);
  QPainter p(&image);
  p.fillRect(0, 0, h, h, left);
  p.end();
  // The loop steps by h, so a width that is no multiple of h still gets a mark at the start of its
  // last partial image.
  for (int x = 0; x < w; x += h) image.setPixelColor(x, h - 1, QColor(128, 128, 0));
  return image;
}

TEST(BitCheckBox, StartsAsCreated) {
  TBitCheckBox box;
  // These checks fix the look a box has when nothing is set: 97 x 17, right-justified text,
  // unchecked, no grayed state and strong focus.
  EXPECT_EQ(box.size(), QSize(97, 17));
  EXPECT_EQ(box.State(), TBitCheckBox::cbUnchecked);
  EXPECT_EQ(box.Alignment(), TBitCheckBox::taRightJustify);
  EXPECT_FALSE(box.AllowGrayed());
  EXPECT_EQ(box.focusPolicy(), Qt::StrongFocus);
  for (TBitCheckBox::TCheckBoxState s :
       {TBitCheckBox::cbUnchecked, TBitCheckBox::cbChecked, TBitCheckBox::cbGrayed}) {
    // The library glyph of every state is one 19 x 14 image, so 19 / 14 gives one image and
    // CheckedNumGlyphs starts at 1.
    QImage g = TBitCheckBox::LibraryGlyph(s);
    EXPECT_EQ(g.size(), QSize(19, 14));
    EXPECT_EQ(g.pixelColor(0, 13), QColor(128, 128, 0));  // olive, the transparent colour
  }
  EXPECT_EQ(box.CheckedNumGlyphs(), 1);
  // Naming the box also gives it that caption.
  box.setObjectName(QStringLiteral("BitCheckBox1"));
  EXPECT_EQ(box.Caption(), QStringLiteral("BitCheckBox1"));
}

TEST(BitCheckBox, ClicksWalkTheStatesAndRaiseOnClick) {
  struct Case {
    bool allow_grayed;
    std::vector<TBitCheckBox::TCheckBoxState> after_each_click;
  };
  // Without grayed, clicks alternate between checked and unchecked. With grayed they cycle
  // unchecked, grayed, checked, unchecked, so the fourth click is back at grayed.
  for (const Case& c :
       {Case{false, {TBitCheckBox::cbChecked, TBitCheckBox::cbUnchecked, TBitCheckBox::cbChecked}},
        Case{true,
             {TBitCheckBox::cbGrayed, TBitCheckBox::cbChecked, TBitCheckBox::cbUnchecked,
              TBitCheckBox::cbGrayed}}}) {
    QWidget window;
    TBitCheckBox box(&window);
    box.SetCaption(QStringLiteral("Box"));
    box.SetAllowGrayed(c.allow_grayed);
    ASSERT_TRUE(ShowActive(&window));
    int clicks = 0;
    TBitCheckBox::TCheckBoxState seen = TBitCheckBox::cbUnchecked;
    // The handler reads State() inside OnClick, which proves the state has already changed when
    // the signal is emitted.
    QObject::connect(&box, &TBitCheckBox::OnClick, &box, [&](QObject* sender) {
      EXPECT_EQ(sender, &box);
      ++clicks;
      seen = box.State();  // OnClick comes after the toggle
    });
    for (size_t i = 0; i < c.after_each_click.size(); ++i) {
      QTest::mouseClick(&box, Qt::LeftButton);
      EXPECT_EQ(box.State(), c.after_each_click[i]) << c.allow_grayed << " click " << i;
      EXPECT_EQ(seen, c.after_each_click[i]);
    }
    EXPECT_EQ(clicks, static_cast<int>(c.after_each_click.size()));
    // The mouse click gave the box the focus, which lets the Space key below act as one more click
    // and raise OnClick again.
    EXPECT_TRUE(box.hasFocus());
    QTest::keyClick(&box, Qt::Key_Space);
    EXPECT_EQ(clicks, static_cast<int>(c.after_each_click.size()) + 1);
  }
}

// Checked() is false for a grayed box. SetChecked replaces the grayed state outright with checked
// or unchecked.
TEST(BitCheckBox, CheckedOnAGrayedBox) {
  TBitCheckBox box;
  box.SetState(TBitCheckBox::cbGrayed);
  EXPECT_FALSE(box.Checked());
  box.SetChecked(true);
  EXPECT_EQ(box.State(), TBitCheckBox::cbChecked);
  box.SetState(TBitCheckBox::cbGrayed);
  box.SetChecked(false);
  EXPECT_EQ(box.State(), TBitCheckBox::cbUnchecked);
}

// Alt plus the accelerator letter, typed in another widget, focuses the box and toggles it from
// unchecked to checked without raising OnClick. A disabled box ignores the accelerator and keeps
// its state.
TEST(BitCheckBox, AcceleratorFocusesAndTogglesWithoutOnClick) {
  QWidget window;
  QLineEdit other(&window);
  TBitCheckBox box(&window);
  // The box is moved below the line edit so the two widgets do not overlap.
  box.move(0, 30);
  box.SetCaption(QStringLiteral("&Range"));
  ASSERT_TRUE(ShowActive(&window));
  other.setFocus();
  int clicks = 0;
  QObject::connect(&box, &TBitCheckBox::OnClick, &box, [&] { ++clicks; });
  QTest::keyClick(&other, Qt::Key_R, Qt::AltModifier);
  EXPECT_TRUE(box.hasFocus());
  EXPECT_EQ(box.State(), TBitCheckBox::cbChecked);
  EXPECT_EQ(clicks, 0);
  box.setEnabled(false);
  QTest::keyClick(&other, Qt::Key_R, Qt::AltModifier);
  EXPECT_EQ(box.State(), TBitCheckBox::cbChecked);
}

TEST(BitCheckBox, GlyphCountsFollowTheBitmapAndAreClamped) {
  TBitCheckBox box;
  box.SetCaption(QString());
  // A 19 x 19 box with no caption lets the glyph fill the widget, so pixel (9, 9) lies inside the
  // first image.
  box.resize(19, 19);
  box.SetState(TBitCheckBox::cbChecked);
  // 38 x 19: two images, red normal and blue disabled.
  box.SetCheckedGlyph(Solid(38, 19, Qt::red, Qt::blue));
  // 38 / 19 = 2 images: the first is drawn when the box is enabled, the second when it is
  // disabled.
  EXPECT_EQ(box.CheckedNumGlyphs(), 2);
  EXPECT_EQ(box.grab().toImage().pixelColor(9, 9), QColor(Qt::red));
  box.setEnabled(false);
  EXPECT_EQ(box.grab().toImage().pixelColor(9, 9), QColor(Qt::blue));
  // 57 / 19 would give 3 images, but the count stays 2: a count derived from the bitmap is clamped
  // too.
  box.SetCheckedGlyph(Solid(57, 19, Qt::red, Qt::blue));
  EXPECT_EQ(box.CheckedNumGlyphs(), 2);
  // Explicit counts are clamped to 1..2: 0 becomes 1 and 5 becomes 2.
  box.SetCheckedNumGlyphs(0);
  EXPECT_EQ(box.CheckedNumGlyphs(), 1);
  box.SetCheckedNumGlyphs(5);
  EXPECT_EQ(box.CheckedNumGlyphs(), 2);
  // A bitmap whose width is no multiple of its height keeps the count.
  box.SetCheckedGlyph(Solid(20, 19, Qt::red, Qt::red));
  EXPECT_EQ(box.CheckedNumGlyphs(), 2);
  // Nothing restores the library's glyph (19 x 14: one image).
  box.SetCheckedGlyph(QImage());
  EXPECT_EQ(box.CheckedGlyph(), TBitCheckBox::LibraryGlyph(TBitCheckBox::cbChecked));
}

// The caption's room is its width less that of one "&", its accelerator's
// marker: "Save && Exit" shows "Save & Exit", and shows it whole.
TEST(BitCheckBox, CaptionWithALiteralAmpersandIsShownWhole) {
  TBitCheckBox box;
  box.resize(200, 17);
  box.SetCaption(QStringLiteral("Save && Exit"));
  const QImage image = box.grab().toImage();
  // Scans every column from 19 on, past the glyph, for the rightmost dark pixel, which is where
  // the drawn text ends.
  int rightmost = -1;
  for (int x = 19; x < image.width(); ++x) {
    for (int y = 0; y < image.height(); ++y) {
      if (qGray(image.pixel(x, y)) < 128) rightmost = x;
    }
  }
  const int left = 19 + 4;  // glyph width + 4
  // The text must reach its full advance width, less 3 pixels of slack. A caption clipped by one
  // extra ampersand's width would end short of this.
  EXPECT_GE(rightmost, left + QFontMetrics(box.font()).horizontalAdvance(QStringLiteral("Save & Exit")) - 3);
}

TEST(BitCheckBox, Screenshot) {
  QWidget strip;
  strip.setAutoFillBackground(true);
  QHBoxLayout layout(&strip);
  struct Look {
    const char* caption;
    TBitCheckBox::TCheckBoxState state;
    bool enabled;
    TBitCheckBox::TLeftRight alignment;
  };
  std::vector<TBitCheckBox*> boxes;
  // One box per state, alignment and caption form. The last box, with its literal ampersand, gets
  // the focus, so its focus frame shows in the saved image.
  for (Look l : {Look{"未选 unchecked", TBitCheckBox::cbUnchecked, true, TBitCheckBox::taRightJustify},
                 Look{"已选 checked", TBitCheckBox::cbChecked, true, TBitCheckBox::taRightJustify},
                 Look{"不定 grayed", TBitCheckBox::cbGrayed, true, TBitCheckBox::taRightJustify},
                 Look{"停用 disabled", TBitCheckBox::cbChecked, false, TBitCheckBox::taRightJustify},
                 Look{"左 left", TBitCheckBox::cbChecked, true, TBitCheckBox::taLeftJustify},
                 Look{"&Focused", TBitCheckBox::cbUnchecked, true, TBitCheckBox::taRightJustify},
                 Look{"A && B", TBitCheckBox::cbChecked, true, TBitCheckBox::taRightJustify}}) {
    // The strip is the parent and owns each box, so no delete is needed.
    auto* box = new TBitCheckBox(&strip);
    box->SetCaption(QString::fromUtf8(l.caption));
    box->SetState(l.state);
    box->setEnabled(l.enabled);
    box->SetAlignment(l.alignment);
    box->setFixedSize(110, 17);
    layout.addWidget(box);
    boxes.push_back(box);
  }
  ASSERT_TRUE(ShowActive(&strip));
  boxes.back()->setFocus();
  SaveScreenshot(&strip, QStringLiteral("bit_check_box_states"));
}

TEST(GSpeedButton, GlyphIndexLoadsFromThePictureSourceOnce) {
  CountingSource source;
  InstalledSource installed(&source);
  TGSpeedButton button;
  // Picture 8 is loaded once and holds one image, so the icon is set, the text is empty and the
  // count is 1.
  button.SetGlyphIndex(8);
  EXPECT_EQ(source.load_calls, 1);
  EXPECT_FALSE(button.icon().isNull());
  EXPECT_EQ(button.text(), QString());
  EXPECT_EQ(button.NumGlyphs(), 1);
  button.SetGlyphIndex(8);  // the current value: no call
  EXPECT_EQ(source.load_calls, 1);
  // The source's maximum was asked once in all: the repeated index made no call of any kind.
  EXPECT_EQ(source.max_calls, 1);

  // A number above the maximum loads nothing. The icon is cleared, the number is shown as text and
  // Load is not called.
  button.SetGlyphIndex(GetMaxBmpID() + 1);
  EXPECT_TRUE(button.icon().isNull());
  EXPECT_EQ(button.text(), QString::number(GetMaxBmpID() + 1));
  EXPECT_EQ(source.load_calls, 1);
  // 0 is also outside 1..max, so it is shown as the text "0".
  button.SetGlyphIndex(0);
  EXPECT_TRUE(button.icon().isNull());
  EXPECT_EQ(button.text(), QStringLiteral("0"));
  // 47 is a valid picture again, so the icon returns and the text is cleared.
  button.SetGlyphIndex(47);
  EXPECT_FALSE(button.icon().isNull());
  EXPECT_EQ(button.text(), QString());
}

// Picture 4 holds two images. The icon's Disabled pixmap must equal the right half and its Normal
// pixmap the left half, compared after converting to the picture's format.
TEST(GSpeedButton, TwoGlyphPictureShowsTheSecondWhenDisabled) {
  TGSpeedButton button;
  button.SetGlyphIndex(4);
  ASSERT_EQ(button.NumGlyphs(), 2);
  QImage picture;
  LoadBmp(&picture, 4);
  int h = picture.height();
  QImage disabled =
      button.icon().pixmap(QSize(h, h), QIcon::Disabled).toImage().convertToFormat(picture.format());
  QImage normal =
      button.icon().pixmap(QSize(h, h), QIcon::Normal).toImage().convertToFormat(picture.format());
  EXPECT_EQ(normal, picture.copy(0, 0, h, h));
  EXPECT_EQ(disabled, picture.copy(h, 0, h, h));
}

// Pictures of solid images of 19 x 19 side by side: picture N holds N images,
// red, green, blue and yellow in that order.
class StripSource : public PictureSource {
 public:
  // Pictures 1..4, each holding as many images as its number, so SetGlyphIndex(n) gives n images.
  int MaxId() override { return 4; }
  bool Load(QImage* bitmap, int number) override {
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    *bitmap = QImage(19 * number, 19, QImage::Format_RGB32);
    QPainter p(bitmap);
    // Image i is the 19-pixel square at x = 19 * i; picture 3, for example, is red, green, blue.
    for (int i = 0; i < number; ++i) p.fillRect(19 * i, 0, 19, 19, colours[i]);
    return true;
  }
};

// A picture of up to four images, as a speed button's glyph: up, disabled,
// pressed, down (checked); a state whose image is missing shows the up image.
// The count is clamped to 1..4.
TEST(GSpeedButton, PicturesOfUpToFourImages) {
  StripSource source;
  InstalledSource installed(&source);
  struct Case {
    int images;
    QColor pressed, down;
  };
  // Pressed shows blue in both cases. With three images the down state has no image of its own and
  // falls back to the up image, red; with four it shows yellow.
  for (const Case& c : {Case{3, Qt::blue, Qt::red}, Case{4, Qt::blue, Qt::yellow}}) {
    SCOPED_TRACE(c.images);
    QWidget window;
    TGSpeedButton button(&window);
    // A 23 x 23 button with a 19 x 19 icon puts pixel (11, 11) inside the icon.
    button.resize(23, 23);
    button.SetGlyphIndex(c.images);
    ASSERT_TRUE(ShowActive(&window));
    EXPECT_EQ(button.NumGlyphs(), c.images);
    EXPECT_EQ(button.iconSize(), QSize(19, 19));
    auto centre = [&] { return button.grab().toImage().pixelColor(11, 11); };
    EXPECT_EQ(centre(), QColor(Qt::red));
    QTest::mousePress(&button, Qt::LeftButton);
    EXPECT_EQ(centre(), c.pressed);
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_EQ(centre(), QColor(Qt::red));
    button.setCheckable(true);
    button.setChecked(true);
    EXPECT_EQ(centre(), c.down);
    // A disabled button shows the second image, green, even while it is checked.
    button.setEnabled(false);
    EXPECT_EQ(centre(), QColor(Qt::green));
  }
  TGSpeedButton button;
  // Set counts are clamped to 1..4: 0 becomes 1 and 5 becomes 4.
  for (auto [given, kept] : std::vector<std::pair<int, int>>{{0, 1}, {2, 2}, {4, 4}, {5, 4}}) {
    button.SetNumGlyphs(given);
    EXPECT_EQ(button.NumGlyphs(), kept) << given;
  }
}

// The throw from a failing source is caught. Exactly one error text is recorded, and the index
// stays 8 and is shown as text in place of a glyph.
TEST(GSpeedButton, SourceFailureIsReportedAndTheNumberKept) {
  CountingSource source;
  source.fail = true;
  InstalledSource installed(&source);
  RecordedErrors errors;
  TGSpeedButton button;
  button.SetGlyphIndex(8);
  EXPECT_EQ(errors.texts, QStringList{QStringLiteral("读取 BMP 发生错误")});
  EXPECT_EQ(button.GlyphIndex(), 8);
  EXPECT_EQ(button.text(), QStringLiteral("8"));
}

TEST(GSpeedButton, Screenshot) {
  QWidget strip;
  strip.setAutoFillBackground(true);
  QHBoxLayout layout(&strip);
  for (auto [number, enabled] : std::vector<std::pair<int, bool>>{
           {8, true}, {47, true}, {4, true}, {4, false}, {12, true}, {99, true}}) {
    auto* button = new TGSpeedButton(&strip);
    button->SetGlyphIndex(number);
    button->setEnabled(enabled);
    button->setFixedSize(23, 23);
    layout.addWidget(button);
  }
  ASSERT_TRUE(ShowActive(&strip));
  SaveScreenshot(&strip, QStringLiteral("glyph_speed_buttons"));
}

// A new look-up button is flat, shows picture 8, aligns itself to its edit with a 2-pixel gap and
// is bound to no control.
TEST(F2Button, StartsFlatWithTheLookUpPicture) {
  TF2Button button;
  EXPECT_TRUE(button.autoRaise());
  EXPECT_EQ(button.GlyphIndex(), 8);
  EXPECT_TRUE(button.AutoAlign());
  EXPECT_EQ(button.Gap(), 2);
  EXPECT_EQ(button.F2Control(), nullptr);
}

TEST(F2Button, StandsBesideItsEdit) {
  QWidget form;
  QLineEdit edit(&form);
  edit.setGeometry(10, 20, 100, 21);
  TF2Button button(&form);
  button.SetGap(5);
  button.SetF2Control(&edit);
  // The button stands right of the edit: x = 10 + 100 + 5 = 115. It keeps the edit's top, 20, and
  // is square with the edit's height, 21.
  EXPECT_EQ(button.geometry(), QRect(115, 20, 21, 21));
  // A gap of 2 gives x = 10 + 100 + 2 = 112.
  button.SetGap(2);
  EXPECT_EQ(button.x(), 112);
  // At run time a move of the edit is not followed.
  ASSERT_TRUE(ShowActive(&form));
  edit.move(10, 50);
  EXPECT_EQ(button.y(), 20);
  // With AutoAlign off, a new gap no longer moves the button, so x stays 112.
  button.SetAutoAlign(false);
  button.SetGap(9);
  EXPECT_EQ(button.x(), 112);
}

TEST(F2Button, FollowsItsEditInDesignMode) {
  QWidget form;
  QLineEdit edit(&form);
  edit.setGeometry(10, 20, 100, 21);
  TF2Button button(&form, nullptr, /*design_mode=*/true);
  button.SetF2Control(&edit);
  ASSERT_TRUE(ShowActive(&form));
  edit.setGeometry(30, 40, 80, 25);
  // In design mode the button follows the edit: x = 30 + 80 + 2 = 112 and top 40, with a 25 x 25
  // square from the edit's new height.
  EXPECT_EQ(button.geometry(), QRect(112, 40, 25, 25));
}

// Binding a button again to its own edit does nothing and records no error. Binding a second
// button to an edit that is already taken records one error and leaves that button on its previous
// control.
TEST(F2Button, SecondButtonOnOneEditIsRefused) {
  RecordedErrors errors;
  QWidget form;
  QLineEdit edit(&form), other(&form);
  TF2Button first(&form), second(&form);
  first.SetF2Control(&edit);
  first.SetF2Control(&edit);  // already bound to it: nothing
  EXPECT_TRUE(errors.texts.isEmpty());
  second.SetF2Control(&other);
  second.SetF2Control(&edit);
  EXPECT_EQ(errors.texts, QStringList{QStringLiteral("不能同时有两个 F2Button 指到同一个 Edit.")});
  EXPECT_EQ(second.F2Control(), &other);  // stays with its previous control
  EXPECT_EQ(first.F2Control(), &edit);
}

// A click focuses the edit before the request goes out. The parent form records one request with
// first parameter 0 and the edit as control, and OnClick fires once.
TEST(F2Button, ClickFocusesTheEditAndSendsTheRequest) {
  RequestRecorder form;
  QLineEdit edit(&form);
  TF2Button button(&form);
  button.SetF2Control(&edit);
  ASSERT_TRUE(ShowActive(&form));
  std::vector<std::string> order;
  QObject::connect(&button, &TGSpeedButton::OnClick, &button, [&] { order.push_back("OnClick"); });
  QTest::mouseClick(&button, Qt::LeftButton);
  ASSERT_EQ(form.requests.size(), 1u);
  EXPECT_EQ(form.requests[0].wparam, 0);
  EXPECT_EQ(form.requests[0].control, &edit);
  EXPECT_TRUE(form.requests[0].control_had_focus);
  EXPECT_EQ(order, std::vector<std::string>{"OnClick"});

  // A disabled edit: OnClick only.
  edit.setEnabled(false);
  // With the edit disabled no request is sent, but OnClick still fires, so the order list grows to
  // two.
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(form.requests.size(), 1u);
  EXPECT_EQ(order.size(), 2u);
}

// An owner passed to the constructor receives the request in place of the parent form.
TEST(F2Button, RequestGoesToTheOwnerGivenAtConstruction) {
  RequestRecorder owner;
  QWidget form;
  QLineEdit edit(&form);
  TF2Button button(&form, &owner);
  button.SetF2Control(&edit);
  ASSERT_TRUE(ShowActive(&form));
  QTest::mouseClick(&button, Qt::LeftButton);
  ASSERT_EQ(owner.requests.size(), 1u);
  EXPECT_EQ(owner.requests[0].control, &edit);
}

}  // namespace
}  // namespace qrv
