// TQVForm: the base form of this system's windows. It carries one text
// converter, "QvConverter" (client profile), and converts itself once, on
// the first ConvertOnce, before it is first shown.
//
// The components of the form are the widgets and actions it creates as its
// own, in creation order: create them with Own<T>(...) (or register one with
// AddComponent). Inner parts of a compound control are not components of the
// form; the compound's own kind rule converts them.
//
// Defaults: caption "QVForm", 400 x 191, font "宋体" of 13 pixels, centred
// on the screen, hints shown, key events seen by the form first.
#ifndef QRV_CODEPAGE_UI_QV_FORM_H_
#define QRV_CODEPAGE_UI_QV_FORM_H_

#include <QList>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <utility>

#include "codepage/ui/code_converter.h"

namespace qrv {

class QRV_EXPORT TQVForm : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
  Q_PROPERTY(bool KeyPreview READ KeyPreview WRITE SetKeyPreview)
  Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
 public:
  // Creates the converter with the rules `rules`; its failure
  // (language library missing or broken) propagates as Exception and no form
  // is created. Then FormCreate.
  explicit TQVForm(QWidget* parent = nullptr, const ConverterRules& rules = {});
  ~TQVForm() override;

  // The creation event: the form is not converted yet.
  virtual void FormCreate();
  // Converts the form and its components (deeply where the rules allow
  // it) unless that was done before.
  void ConvertOnce();
  // Through language objects: the object the converter calls (a copy).
  void SetLanguageObject(const OleObject& language_object) {
    QvConverter->SetLanguageObject(language_object);
  }
  uint8_t GetUIConvertMode() const { return QvConverter->UIConvertMode; }

  // Creates a component of the form (a widget on `parent`, by default the
  // form; or an action of the form) and records it, in creation order.
  template <typename T, typename... Args>
  T* Own(Args&&... args) {
    T* c = new T(std::forward<Args>(args)...);
    if (c->parent() == nullptr) c->setParent(this);
    AddComponent(c);
    return c;
  }
  void AddComponent(QObject* component);
  // The components still alive, in creation order.
  QList<QObject*> Components() const;

  bool Converted() const { return converted_; }
  bool KeyPreview() const { return key_preview_; }
  void SetKeyPreview(bool on) { key_preview_ = on; }
  bool ShowHint() const { return show_hint_; }
  void SetShowHint(bool on) { show_hint_ = on; }

  TCodeConverter* const QvConverter;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QList<QPointer<QObject>> components_;
  bool converted_ = false;
  bool key_preview_ = true;
  bool show_hint_ = true;
  bool centred_ = false;
};

}  // namespace qrv

#endif  // QRV_CODEPAGE_UI_QV_FORM_H_
