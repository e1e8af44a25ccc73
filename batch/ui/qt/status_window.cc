/*
 * Builds the progress dialog of either build from a fixed pixel layout. Start sets its captions
 * and gauge range by job kind, and each Step moves the gauge one position. After each, pending
 * events are processed so the window redraws while the batch keeps this thread busy. The second
 * build takes its language objects from a holder shared by the whole process. It creates one per
 * profile kind only while conversion is on, and clears both whenever one of its windows is
 * destroyed.
 */
#include "batch/ui/qt/status_window.h"

#include <QApplication>
#include <QPainter>

#include "platform/ascii_case.h"
#include "platform/automation.h"
#include "platform/service_ids.h"

namespace qrv::ui {

namespace {

// A build's fixed client size, the pixel geometry of its frame, gauge and label, and its font
// size.
struct Design {
  int client_w, client_h;
  QRect bevel, gauge;
  QPoint label;
  int font_pixels;
};
constexpr Design kFirstDesign{424, 55, QRect(10, 10, 405, 37), QRect(17, 22, 389, 18), QPoint(17, 3), 13};
constexpr Design kSecondDesign{501, 65, QRect(12, 12, 478, 43), QRect(20, 26, 460, 21), QPoint(20, 4), 16};

// The font families are tried in the listed order, and the pixel size keeps the text within the
// fixed geometry.
QFont DesignFont(int pixels) {
  QFont f;
  f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Zen Hei")});
  f.setPixelSize(pixels);
  return f;
}

// The language objects of the second build's progress windows, one holder
// for the process with an object of each profile kind: "LingoS.Class1" for
// windows that convert with the server profile, "LingoC.Class1" for those
// with the client profile. Released when a window is destroyed and when the
// library unloads.
struct LanguageObjects {
  OleObject server;
  OleObject client;
};

// A function-local static: one holder per process, built on first use.
LanguageObjects& HeldLanguageObjects() {
  static LanguageObjects held;
  return held;
}

// QString::fromStdString reads the bytes as UTF-8.
QString Text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TGauge::TGauge(QWidget* parent) : QWidget(parent) {}

void TGauge::SetRange(int min, int max) {
  min_ = min;
  max_ = max;
  update();
}

void TGauge::SetProgress(int progress) {
  progress_ = progress;
  update();
}

// The same rule as the gauge's own: 100 or 0 for an empty range, otherwise the share clamped to
// 0..100 using 64-bit arithmetic.
int TGauge::PercentDone() const {
  if (max_ <= min_) return progress_ >= max_ ? 100 : 0;
  long long p = (static_cast<long long>(progress_) - min_) * 100 / (static_cast<long long>(max_) - min_);
  return static_cast<int>(p < 0 ? 0 : p > 100 ? 100 : p);
}

void TGauge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect inner = rect().adjusted(1, 1, -1, -1);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  const int filled = inner.width() * PercentDone() / 100;
  const QRect bar(inner.left(), inner.top(), filled, inner.height());
  painter.fillRect(bar, Qt::blue);
  const QString text = QString::number(PercentDone()) + QLatin1Char('%');
  painter.setFont(font());
  painter.setClipRect(inner);
  painter.setClipRect(bar, Qt::IntersectClip);
  painter.setPen(Qt::white);
  painter.drawText(inner, Qt::AlignCenter, text);
  QRegion rest(inner);
  rest -= QRegion(bar);
  painter.setClipRegion(rest);
  painter.setPen(Qt::blue);
  painter.drawText(inner, Qt::AlignCenter, text);
}

TfrmStatus::TfrmStatus(Build build, QWidget* parent)
    : TQVForm(parent, build),
      Bevel1(Own<QFrame>(this)),
      StatusBar(Own<TGauge>(this)),
      Label1(Own<TLabel>(this)),
      build_(build) {
  // Any build other than the second uses the first layout.
  const Design& d = build == Build::kSecond ? kSecondDesign : kFirstDesign;
  setWindowTitle(QStringLiteral("批处理进度显示"));
  // Single border, the system menu only.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(d.client_w, d.client_h);
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  Bevel1->setGeometry(d.bevel);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setGeometry(d.gauge);
  StatusBar->setFont(DesignFont(d.font_pixels));
  // The gauge's background takes the application's Base colour.
  QPalette palette = StatusBar->palette();
  palette.setColor(QPalette::Base, QApplication::palette().color(QPalette::Base));
  StatusBar->setPalette(palette);
  StatusBar->SetRange(0, 100);
  StatusBar->SetProgress(0);
  // The label sits on the frame's top edge and covers it, as a caption does.
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setFont(DesignFont(d.font_pixels));
  Label1->setAutoFillBackground(true);
  Label1->move(d.label);
  Label1->setText(QStringLiteral("批处理处理进度"));
  Label1->adjustSize();
}

TfrmStatus::~TfrmStatus() {
  // Clearing both objects means the next second-build window creates them anew, if conversion is
  // on.
  if (build_ == Build::kSecond) {
    HeldLanguageObjects().server.Clear();
    HeldLanguageObjects().client.Clear();
  }
}

void TfrmStatus::EnsureLanguageObject(const std::string& upper_kind) {
  // Kinds B, R and T convert with the server profile, and every other kind with the client
  // profile.
  const bool server = upper_kind == "B" || upper_kind == "R" || upper_kind == "T";
  QvConverter->SetDesignType(server ? dtServer : dtClient);
  // The object of this window's profile kind, never the other kind's.
  OleObject& object = server ? HeldLanguageObjects().server : HeldLanguageObjects().client;
  // An object is created only while conversion is on and none of this kind is held yet. Otherwise
  // the held one, which may be empty, is the one set.
  if (QvConverter->UIConvertMode != 0 && object.Empty()) {
    object = CreateOleObject(server ? services::kLingoServerProgId : services::kLingoClientProgId);
  }
  SetLanguageObject(object);
}

void TfrmStatus::Start(const std::string& kind, const std::string& id, int min, int max) {
  // Kinds match case-insensitively in ASCII, but an unknown kind appears in the captions exactly
  // as it was given.
  const std::string upper = UpperAscii(kind);
  if (build_ == Build::kSecond) EnsureLanguageObject(upper);
  std::string caption, label;
  if (upper == "B") {
    caption = "批处理进度显示";
    label = "批处理处理进度-[" + id + "]";
  } else if (upper == "R") {
    caption = "报表作业进度显示";
    label = "报表作业处理进度-[" + id + "]";
  } else if (upper == "T") {
    caption = "审核作业进度显示";
    label = "审核作业处理进度-[" + id + "]";
  } else {
    caption = kind + "作业进度显示";
    label = kind + "作业处理进度-[" + id + "]";
  }
  setWindowTitle(Text(caption));
  Label1->setText(Text(label));
  StatusBar->SetRange(min, max);
  StatusBar->SetProgress(0);
  // Only the label is converted here, and the converted text replaces the text just set.
  if (QvConverter->Active()) Label1->setText(QvConverter->ConvertText(Label1->text()));
  // The second build converts the form only while it holds a language object.
  if (build_ == Build::kFirst || QvConverter->Active()) ConvertOnce();
  // The label is sized after any conversion, so it fits the text it actually shows.
  Label1->adjustSize();
  // Showing, repainting and processing events before returning lets the window appear even though
  // control goes straight back to the batch.
  show();
  repaint();
  QApplication::processEvents();
}

void TfrmStatus::Step() {
  // No bound is checked here; PercentDone clamps what is drawn.
  StatusBar->SetProgress(StatusBar->Progress() + 1);
  QApplication::processEvents();
}

}  // namespace qrv::ui
