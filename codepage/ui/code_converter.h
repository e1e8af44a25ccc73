// TCodeConverter: converts the texts of a form and of the components it owns
// from the Simplified script the forms are designed in to the script of the
// installation's screen texts, and switches fonts to the matching face and
// character set. It reads the code pages from the profile (TQuintorIniC or
// TQuintorIniS) once, in its constructor, and owns a translator (the language
// library) when its screen conversion mode is not 0.
//
// Modes (UIConvertMode of the profile):
//   0  screen code page 936 on a system whose code page is not 950: nothing
//      is converted, no translator is created;
//   2  screen code page other than 936: texts converted to Traditional,
//      fonts get the Big5 character set;
//   4  screen code page 936 on a system whose code page is 950: texts are
//      not converted, except the form caption (ConvertControlText); fonts
//      get the GB2312 character set.
//
// ConvertForm applies, to each component the form owns (in creation order),
// the property rules (by Qt property name and type) and then the first
// matching kind rule (by class, derived classes included). Kind rules for
// classes of other folders are added with AddKindRule.
//
// Its rules (ConverterRules, given by the plug-in's build) decide the rest.
// Where texts are converted through language objects the converter has no
// translator: it converts through a language object ("LingoC.Class1" or
// "LingoS.Class1", calls "GBToBig5" and "Big5ToGB") that its form is given
// with SetLanguageObject, and does nothing while it holds none;
// SetDesignType switches between the client and the server profile. Without
// deep conversion ConvertForm has no deep flag and no rules for tab sets,
// tree views and grids; without "ButtonHint" it converts "Hint" alone.
//
// Lives on the user-interface thread, as a child object of its form.
#ifndef QRV_CODEPAGE_UI_CODE_CONVERTER_H_
#define QRV_CODEPAGE_UI_CODE_CONVERTER_H_

#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "codepage/converter_rules.h"
#include "codepage/translator.h"
#include "platform/automation.h"
#include "platform/variant.h"

class QWidget;

namespace qrv {

class TQVForm;
class TListView;

enum TDesignType { dtClient, dtServer };

class QRV_EXPORT TCodeConverter : public QObject {
  Q_OBJECT
 public:
  // Reads the settings (ReadSettings) and, where the rules convert through
  // the language library and UIConvertMode is not 0, creates the
  // translator; its failure (language library missing, entry point missing)
  // propagates as Exception.
  explicit TCodeConverter(QObject* owner = nullptr, TDesignType design_type = dtClient,
                          const ConverterRules& rules = {});
  ~TCodeConverter() override;

  // Copies the code pages and modes from the client (dtClient) or server
  // profile reader; a failed read leaves the reader's initial values.
  void ReadSettings();
  // Chooses the profile (client or server) and reads the settings again;
  // used where texts are converted through language objects.
  void SetDesignType(TDesignType design_type);
  // Through language objects: the object the conversions call (a copy of
  // the holder; an empty holder stops conversion).
  void SetLanguageObject(const OleObject& language_object);
  // Whether texts can be converted: a translator, or a language object held.
  bool Active() const { return translator_ != nullptr || !language_object_.Empty(); }

  // Converts the form's caption, its hints, the screen fonts and every
  // component the form owns. `deep` enables tree views and grids. Does
  // nothing without a translator.
  void ConvertForm(TQVForm& form, bool deep);

  // The value converted with UIConvertMode: in mode 2 texts become
  // Traditional, numbers become their converted text, arrays are converted
  // element by element (one dimension: nested arrays recursively, a null
  // element as empty text; two dimensions: each element by this rule);
  // anything else comes back as it was.
  Variant ConvertValue(const Variant& value) const;
  Variant ConvertValue(const Variant& value, uint8_t mode) const;
  QString ConvertText(const QString& text) const;

  // Converts the control's text (a window's title; otherwise its "Caption",
  // else its "text" property) to Traditional, only on a system whose code
  // page is 950; otherwise does nothing.
  void ConvertControlText(QWidget& control) const;

  // Gives the font the face "SimSun" and the character set of the mode
  // (2: Big5, 4: GB2312) and returns that character set; mode 0 leaves the
  // font alone and returns -1.
  static int ApplyFontCharset(uint8_t mode, QFont& font);

  // A list text (list views, tab sets, grids, panels): empty stays empty
  // without a call to the translator, anything else becomes Traditional.
  QString ConvertListText(const QString& text) const;
  // The list-view rule, for compound controls whose inner list view is
  // converted by their own kind rule.
  void ConvertListView(TListView& view) const;

  // A kind rule: what the converter does to a component of that kind after
  // the property rules. Called with the converter, the component and the
  // deep flag.
  using KindRule = std::function<void(const TCodeConverter&, QObject&, bool deep)>;
  // Adds a kind rule for the class `kind` (and classes derived from it),
  // checked before the rule of `before` (at the end when null or unknown).
  // For classes of other folders of the UI library; call before forms are
  // converted (for example from a static registrar in the class's file).
  // `every_mode`: the rule runs in every mode that converts (else in mode 2 only).
  static void AddKindRule(const QMetaObject& kind, KindRule rule, const QMetaObject* before = nullptr,
                          bool every_mode = false);

  TTranslator* Translator() const { return translator_.get(); }
  TDesignType DesignType() const { return design_type_; }
  const ConverterRules& Rules() const { return rules_; }

  std::string SysCodePage = "936";
  std::string UICodePage = "936";
  std::string DBCodePage = "936";
  uint8_t UIConvertMode = 0;
  uint8_t DBConvertMode = 0;

 private:
  void ApplyPropertyRules(QObject& component) const;
  // The font rule on the font property `name` of `component`.
  void ApplyFontRule(QObject& component, const char* name) const;
  void ApplyKindRule(QObject& component, bool deep) const;
  std::string ToBig5(const std::string& text) const;

  std::unique_ptr<TTranslator> translator_;
  TDesignType design_type_;
  ConverterRules rules_;
  mutable OleObject language_object_;  // calls on it are not const
};

// Whether the application shows hints (tool tips). Switching it on again
// rebuilds the hint window with the application's hint font.
bool ApplicationShowsHints();
void SetApplicationShowsHints(bool on);

}  // namespace qrv

#endif  // QRV_CODEPAGE_UI_CODE_CONVERTER_H_
