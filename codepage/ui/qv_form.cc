#include "codepage/ui/qv_form.h"

#include <QGuiApplication>
#include <QScreen>

namespace qrv {

TQVForm::TQVForm(QWidget* parent, const ConverterRules& rules)
    : QWidget(parent), QvConverter(new TCodeConverter(this, dtClient, rules)) {
  setWindowTitle(QStringLiteral("QVForm"));
  resize(400, 191);
  QFont f;
  // The design face first; where it is missing, a CJK font from the system.
  f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Zen Hei")});
  f.setPixelSize(13);
  setFont(f);
  FormCreate();
}

TQVForm::~TQVForm() = default;

void TQVForm::FormCreate() { converted_ = false; }

void TQVForm::ConvertOnce() {
  if (!converted_) QvConverter->ConvertForm(*this, QvConverter->Rules().deep_conversion);
  converted_ = true;
}

void TQVForm::AddComponent(QObject* component) { components_.append(component); }

QList<QObject*> TQVForm::Components() const {
  QList<QObject*> alive;
  for (const QPointer<QObject>& c : components_) {
    if (c) alive.append(c.data());
  }
  return alive;
}

void TQVForm::showEvent(QShowEvent* event) {
  // Centred on the screen the first time it is shown.
  if (!centred_ && isWindow()) {
    centred_ = true;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect r = frameGeometry();
      r.moveCenter(screen->availableGeometry().center());
      move(r.topLeft());
    }
  }
  QWidget::showEvent(event);
}

}  // namespace qrv
