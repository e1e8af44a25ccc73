/*
 * Converts a form's texts and fonts for its display code page. Text becomes Traditional either
 * through a translator over the language library or through a language object, and fonts get the
 * Big5 or GB2312 charset, depending on the mode. The constructor reads the code pages and modes
 * from the client or server profile. ConvertForm then converts the form's own text and hints and
 * the application's screen fonts. For each component it applies the generic property rules (fonts,
 * captions, hints, item lists, styles, status panels) and then the first matching kind rule from a
 * process-wide list that AddKindRule can extend.
 */
#include "codepage/ui/code_converter.h"

#include <QApplication>
#include <QEvent>
#include <QMetaProperty>
#include <QPointer>
#include <QRegularExpression>
#include <QToolTip>
#include <QWidget>
#include <cstring>
#include <vector>

#include "codepage/ui/font_charset.h"
#include "codepage/ui/qv_form.h"
#include "codepage/ui/widgets/combo_box.h"
#include "codepage/ui/widgets/db_navigator.h"
#include "codepage/ui/widgets/list_box.h"
#include "codepage/ui/widgets/list_view.h"
#include "codepage/ui/widgets/main_menu.h"
#include "codepage/ui/widgets/popup_menu.h"
#include "codepage/ui/widgets/status_bar.h"
#include "codepage/ui/widgets/string_align_grid.h"
#include "codepage/ui/widgets/string_grid.h"
#include "codepage/ui/widgets/tab_set.h"
#include "codepage/ui/widgets/tree_view.h"
#include "profile/quintor_ini.h"

namespace qrv {

namespace {

std::string Utf8(const QString& s) { return s.toStdString(); }
QString FromUtf8(const std::string& s) { return QString::fromStdString(s); }

// The writable Qt property `name` of `object` when it has that type; an
// invalid property otherwise (the rule is then skipped).
QMetaProperty TypedProperty(const QObject& object, const char* name, QMetaType type) {
  const QMetaObject* meta = object.metaObject();
  const int index = meta->indexOfProperty(name);
  // An exact type match and a writable property are required, so a component whose property of
  // this name has another type is left alone.
  if (index < 0) return {};
  QMetaProperty p = meta->property(index);
  if (!p.isWritable() || p.metaType() != type) return {};
  return p;
}

// A list as one text, lines joined by line breaks, and back (split at CR LF,
// CR or LF); the empty text is the empty list.
QString JoinLines(const QStringList& lines) { return lines.join(QStringLiteral("\r\n")); }
QStringList SplitLines(const QString& text) {
  // Without this check, splitting an empty text would give one empty line instead of an empty
  // list.
  if (text.isEmpty()) return {};
  static const QRegularExpression kBreak(QStringLiteral("\r\n|\r|\n"));
  return text.split(kBreak);
}

// One kind rule: the class it applies to, the conversion, and whether it runs in every UI mode or
// only in mode 2.
struct KindEntry {
  const QMetaObject* kind;
  TCodeConverter::KindRule rule;
  bool every_mode;
};

// The list texts of a choice list, converted as one text.
QStringList ConvertChoices(const TCodeConverter& c, const QStringList& choices) {
  // The lines are joined first so that the whole list goes to the translator in one call.
  return SplitLines(c.ConvertListText(JoinLines(choices)));
}

void ConvertFontSetting(const TCodeConverter& c, TStringAlignGrid::FontSetting& f) {
  // In a mode other than 2 or 4 the font stays as it is and the stored charset becomes -1.
  f.charset = TCodeConverter::ApplyFontCharset(c.UIConvertMode, f.font);
}

void ConvertAlignGrid(const TCodeConverter& c, TStringAlignGrid& g) {
  for (int col = 0; col < g.ColCount(); ++col) {
    for (int row = 0; row < g.RowCount(); ++row) {
      g.SetCell(col, row, c.ConvertListText(g.Cell(col, row)));
      g.SetCellHint(col, row, c.ConvertListText(g.CellHint(col, row)));
      TStringAlignGrid::FontSetting f = g.CellFont(col, row);
      // Only a cell font that was set is converted and written back.
      if (f.set) {
        ConvertFontSetting(c, f);
        g.SetCellFont(col, row, f.font, f.charset);
      }
      const QStringList choices = g.CellChoices(col, row);
      if (!choices.isEmpty()) g.SetCellChoices(col, row, ConvertChoices(c, choices));
    }
  }
  // Column and row settings convert both of their fonts whether or not they were set, and convert
  // their choice lists when they have any.
  auto convert_line = [&c](TStringAlignGrid::LineSetting& line) {
    ConvertFontSetting(c, line.font);
    ConvertFontSetting(c, line.fixed_font);
    if (!line.choices.isEmpty()) line.choices = ConvertChoices(c, line.choices);
  };
  for (int col = 0; col < g.ColCount(); ++col) convert_line(g.Column(col));
  for (int row = 0; row < g.RowCount(); ++row) convert_line(g.Row(row));
}

// The kind rules in the order they are tried; the first whose class the
// component is (or derives from) applies.
std::vector<KindEntry>& KindRules() {
  // Since the first matching entry wins, a class must come before any of its base classes that
  // also has an entry. AddKindRule inserts into this same list for the whole process.
  static std::vector<KindEntry> rules = {
      {&TListView::staticMetaObject,
       [](const TCodeConverter& c, QObject& o, bool) { c.ConvertListView(static_cast<TListView&>(o)); },
       false},
      {&TTabSet::staticMetaObject,
       [](const TCodeConverter& c, QObject& o, bool) {
         auto& tabs = static_cast<TTabSet&>(o);
         // The current index is read before the tabs are replaced and set again afterwards, so the
         // same tab stays selected.
         const int index = tabs.currentIndex();
         tabs.SetTabs(SplitLines(c.ConvertListText(JoinLines(tabs.Tabs()))));
         tabs.setCurrentIndex(index);
       },
       false},
      {&TComboBox::staticMetaObject,
       [](const TCodeConverter&, QObject& o, bool) {
         auto& box = static_cast<TComboBox&>(o);
         // This rule uses no converter. A simple combo box keeps its style and any other becomes
         // owner-drawn fixed. A filled box with no selection selects its first item.
         if (box.Style() != TComboBox::csSimple) box.SetStyle(TComboBox::csOwnerDrawFixed);
         if (box.currentIndex() < 0 && box.count() > 0) box.setCurrentIndex(0);
       },
       false},
      {&TPopupMenu::staticMetaObject,
       [](const TCodeConverter&, QObject& o, bool) { static_cast<TPopupMenu&>(o).SetOwnerDraw(true); }, true},
      {&TMainMenu::staticMetaObject,
       [](const TCodeConverter&, QObject& o, bool) { static_cast<TMainMenu&>(o).SetOwnerDraw(true); }, true},
      {&TDBNavigator::staticMetaObject,
       [](const TCodeConverter& c, QObject& o, bool) {
         auto& nav = static_cast<TDBNavigator&>(o);
         QStringList hints = nav.Hints();
         for (QString& h : hints) h = c.ConvertListText(h);
         nav.SetHints(hints);
       },
       false},
      {&TTreeView::staticMetaObject,
       [](const TCodeConverter& c, QObject& o, bool deep) {
         // Tree nodes and grid cells are converted only in a deep conversion, and a tree converts
         // only the first column of each node.
         if (!deep) return;
         for (QTreeWidgetItem* node : static_cast<TTreeView&>(o).Nodes()) {
           node->setText(0, c.ConvertListText(node->text(0)));
         }
       },
       false},
      {&TStringAlignGrid::staticMetaObject,
       [](const TCodeConverter& c, QObject& o, bool deep) {
         if (deep) ConvertAlignGrid(c, static_cast<TStringAlignGrid&>(o));
       },
       false},
      {&TStringGrid::staticMetaObject,
       [](const TCodeConverter& c, QObject& o, bool deep) {
         if (!deep) return;
         auto& g = static_cast<TStringGrid&>(o);
         for (int col = 0; col < g.ColCount(); ++col) {
           for (int row = 0; row < g.RowCount(); ++row)
             g.SetCell(col, row, c.ConvertListText(g.Cell(col, row)));
         }
       },
       false},
  };
  return rules;
}

}  // namespace

TCodeConverter::TCodeConverter(QObject* owner, TDesignType design_type, const ConverterRules& rules)
    : QObject(owner), design_type_(design_type), rules_(rules) {
  setObjectName(QStringLiteral("QvConverter"));
  ReadSettings();
  // The translator is created only here, for the language library in a non-zero UI mode.
  // SetDesignType re-reads the modes but leaves the translator as it is. Without a translator,
  // ToBig5 calls the language object set through SetLanguageObject.
  if (rules_.language == TextConversion::kLanguageLibrary && UIConvertMode != 0) {
    translator_ = std::make_unique<TTranslator>();
  }
}

void TCodeConverter::SetDesignType(TDesignType design_type) {
  design_type_ = design_type;
  ReadSettings();
}

void TCodeConverter::SetLanguageObject(const OleObject& language_object) {
  language_object_ = language_object;
}

TCodeConverter::~TCodeConverter() = default;

void TCodeConverter::ReadSettings() {
  // The reader's ErrorCode is not looked at: a failed read leaves its
  // initial values, which are what the converter then works with.
  auto copy = [this](const auto& reader) {
    SysCodePage = reader.SysCodePage;
    UICodePage = reader.UICodePage;
    DBCodePage = reader.DBCodePage;
    UIConvertMode = reader.UIConvertMode;
    DBConvertMode = reader.DBConvertMode;
  };
  // dtClient reads the client profile. Every other design type reads the server profile, each with
  // the rules' reader settings.
  if (design_type_ == dtClient) {
    copy(TQuintorIniC(rules_.profile_reader));
  } else {
    copy(TQuintorIniS(rules_.profile_reader));
  }
}

std::string TCodeConverter::ToBig5(const std::string& text) const {
  if (translator_) return translator_->TranslateToBig5(text);
  // The language object is called by method name, with the text as its only argument.
  return language_object_.Call("GBToBig5", {Variant(text)}).AsString();
}

Variant TCodeConverter::ConvertValue(const Variant& value) const {
  return ConvertValue(value, UIConvertMode);
}

Variant TCodeConverter::ConvertValue(const Variant& value, uint8_t mode) const {
  // Only mode 2 converts. Other modes, an inactive converter, and empty or null values return the
  // value as given; for example, in mode 4 a text comes back unchanged.
  if (mode != 2 || !Active() || value.IsEmptyOrNull()) return value;
  // The language object takes the value as it is, arrays included.
  if (!translator_) return language_object_.Call("GBToBig5", {value});
  // With the translator, a single value is converted as text and arrays are walked one element at
  // a time.
  if (!value.IsArray()) return Variant(ToBig5(value.AsString()));
  Variant result = value;
  if (value.DimCount() == 1) {
    for (int i = value.LowBound(1); i <= value.HighBound(1); ++i) {
      const Variant& e = value.At(i);
      // Nested arrays recurse. Other elements go through ToText, so each comes back as converted
      // text.
      result.At(i) = e.IsArray() ? ConvertValue(e, mode) : Variant(ToBig5(e.ToText()));
    }
  } else if (value.DimCount() == 2) {
    // Each cell of a two-dimensional array recurses, so cells get the same handling as single
    // values. Arrays of three or more dimensions come back as an unconverted copy.
    for (int i = value.LowBound(1); i <= value.HighBound(1); ++i) {
      for (int j = value.LowBound(2); j <= value.HighBound(2); ++j)
        result.At(i, j) = ConvertValue(value.At(i, j), mode);
    }
  }
  return result;
}

QString TCodeConverter::ConvertText(const QString& text) const {
  return FromUtf8(ConvertValue(Variant(Utf8(text))).AsString());
}

QString TCodeConverter::ConvertListText(const QString& text) const {
  // Unlike ConvertText, this converts in any UI mode as long as the converter is active.
  if (text.isEmpty() || !Active()) return text;
  return FromUtf8(ToBig5(Utf8(text)));
}

void TCodeConverter::ConvertControlText(QWidget& control) const {
  // Control text is converted only under system code page 950. A window converts just its title;
  // any other control converts the first of Caption or text that it has as a writable string.
  if (SysCodePage != "950" || !Active()) return;
  if (control.isWindow()) {
    control.setWindowTitle(FromUtf8(ToBig5(Utf8(control.windowTitle()))));
    return;
  }
  for (const char* name : {"Caption", "text"}) {
    QMetaProperty p = TypedProperty(control, name, QMetaType::fromType<QString>());
    if (p.isValid()) {
      p.write(&control, FromUtf8(ToBig5(Utf8(p.read(&control).toString()))));
      return;
    }
  }
}

// Mode 2 selects the Big5 charset and mode 4 selects GB2312, and both set the face and charset on
// the font. Any other mode leaves the font untouched and returns -1, which callers treat as a
// signal to skip.
int TCodeConverter::ApplyFontCharset(uint8_t mode, QFont& font) {
  int charset;
  switch (mode) {
    case 2:
      charset = kBig5Charset;
      break;
    case 4:
      charset = kGB2312Charset;
      break;
    default:
      return -1;
  }
  SetFontFaceAndCharset(font, charset);
  return charset;
}

void TCodeConverter::ConvertListView(TListView& view) const {
  // Column captions are converted once: with the first item, or on their own
  // in a view without items. Sub-items beyond the columns stay as they are.
  for (int c = 0; c < view.ColumnCount(); ++c) {
    if (view.ItemCount() == 0) view.SetColumnCaption(c, ConvertListText(view.ColumnCaption(c)));
    // Trace for two columns and three items: at c 0 the column caption and each item caption are
    // converted, and at c 1 the column caption and sub-item 0 of each item that has one. With no
    // columns nothing is converted, item captions included.
    for (int r = 0; r < view.ItemCount(); ++r) {
      if (r == 0) view.SetColumnCaption(c, ConvertListText(view.ColumnCaption(c)));
      if (c == 0) {
        view.SetItemCaption(r, ConvertListText(view.ItemCaption(r)));
      } else if (c - 1 < view.SubItemCount(r)) {
        view.SetSubItem(r, c - 1, ConvertListText(view.SubItem(r, c - 1)));
      }
    }
  }
}

void TCodeConverter::ApplyFontRule(QObject& component, const char* name) const {
  QMetaProperty p = TypedProperty(component, name, QMetaType::fromType<QFont>());
  if (!p.isValid()) return;
  QFont font = p.read(&component).value<QFont>();
  // A negative charset means this mode sets no font, so the property is not written.
  const int charset = ApplyFontCharset(UIConvertMode, font);
  if (charset < 0) return;
  p.write(&component, font);
  SetFontCharset(component, charset, name);
}

void TCodeConverter::ApplyPropertyRules(QObject& component) const {
  ApplyFontRule(component, "Font");
  ApplyFontRule(component, "TitleFont");
  for (const char* name : {"Caption", "Hint", "ButtonHint"}) {
    if (!rules_.converts_button_hints && std::strcmp(name, "ButtonHint") == 0) continue;
    QMetaProperty p = TypedProperty(component, name, QMetaType::fromType<QString>());
    if (!p.isValid()) continue;
    const QString text = p.read(&component).toString();
    // Empty texts stay as they are. The rest go through ConvertText and so change only in mode 2.
    if (!text.isEmpty()) p.write(&component, ConvertText(text));
  }
  // A combo box keeps its selected item through the new list and style.
  auto* combo = qobject_cast<TComboBox*>(&component);
  const QMetaType string_list = QMetaType::fromType<QStringList>();
  if (QMetaProperty p = TypedProperty(component, "Items", string_list); p.isValid()) {
    // The current index is saved only when the component is a combo box with items, and it is set
    // back after the list is rewritten.
    const bool keep = combo != nullptr && combo->count() > 0;
    const int index = keep ? combo->currentIndex() : -1;
    p.write(&component, SplitLines(ConvertText(JoinLines(p.read(&component).toStringList()))));
    if (keep) combo->setCurrentIndex(index);
  }
  if (QMetaProperty p = TypedProperty(component, "Lines", string_list); p.isValid()) {
    p.write(&component, SplitLines(ConvertText(JoinLines(p.read(&component).toStringList()))));
  }
  if (QMetaProperty p = TypedProperty(component, "Style", QMetaType::fromType<TComboBox::ComboStyle>());
      p.isValid()) {
    const int index = combo != nullptr && combo->count() > 0 ? combo->currentIndex() : -1;
    const auto style = p.read(&component).value<TComboBox::ComboStyle>();
    // Drop-down styles become their owner-drawn counterparts. A selection lost on the style change
    // is restored from the index read before it.
    if (style == TComboBox::csDropDown)
      p.write(&component, QVariant::fromValue(TComboBox::csOwnerDrawVariable));
    if (style == TComboBox::csDropDownList)
      p.write(&component, QVariant::fromValue(TComboBox::csOwnerDrawFixed));
    if (combo != nullptr && combo->count() > 0 && combo->currentIndex() < 0) combo->setCurrentIndex(index);
  }
  if (QMetaProperty p = TypedProperty(component, "Style", QMetaType::fromType<TListBox::ListStyle>());
      p.isValid()) {
    // A standard list box becomes owner-drawn fixed; other list styles stay as they are.
    if (p.read(&component).value<TListBox::ListStyle>() == TListBox::lbStandard) {
      p.write(&component, QVariant::fromValue(TListBox::lbOwnerDrawFixed));
    }
  }
  if (QMetaProperty p = TypedProperty(component, "Panels", QMetaType::fromType<TStatusPanels>());
      p.isValid()) {
    TStatusPanels panels = p.read(&component).value<TStatusPanels>();
    for (QString& text : panels.texts) text = ConvertText(text);
    p.write(&component, QVariant::fromValue(panels));
  }
}

void TCodeConverter::ApplyKindRule(QObject& component, bool deep) const {
  for (const KindEntry& e : KindRules()) {
    // The first entry whose class the component inherits decides the outcome. Later entries are
    // not tried, even when this one is skipped.
    if (!component.metaObject()->inherits(e.kind)) continue;
    // Without deep conversion there are no rules for tab sets, tree views and grids.
    const bool deep_only = e.kind == &TTabSet::staticMetaObject || e.kind == &TTreeView::staticMetaObject ||
                           e.kind == &TStringGrid::staticMetaObject ||
                           e.kind == &TStringAlignGrid::staticMetaObject;
    if (!rules_.deep_conversion && deep_only) return;
    // Rules marked every_mode run in any UI mode; the rest run only in mode 2.
    if (e.every_mode || UIConvertMode == 2) e.rule(*this, component, deep);
    return;
  }
}

void TCodeConverter::AddKindRule(const QMetaObject& kind, KindRule rule, const QMetaObject* before,
                                 bool every_mode) {
  std::vector<KindEntry>& rules = KindRules();
  auto at = rules.end();
  // With no before kind, or one that is not in the list, the new rule goes at the end and so is
  // tried last.
  for (auto it = rules.begin(); before != nullptr && it != rules.end(); ++it) {
    if (it->kind == before) {
      at = it;
      break;
    }
  }
  rules.insert(at, KindEntry{&kind, std::move(rule), every_mode});
}

void TCodeConverter::ConvertForm(TQVForm& form, bool deep) {
  if (!Active()) return;
  // The build's rules can forbid deep conversion, whatever the caller asks for.
  if (!rules_.deep_conversion) deep = false;
  ConvertControlText(form);
  for (const char* name : {"Hint", "ButtonHint"}) {
    if (!rules_.converts_button_hints && std::strcmp(name, "ButtonHint") == 0) continue;
    QMetaProperty p = TypedProperty(form, name, QMetaType::fromType<QString>());
    if (!p.isValid()) continue;
    const QString text = p.read(&form).toString();
    if (!text.isEmpty()) p.write(&form, ConvertText(text));
  }
  // The screen fonts: icon font (item views), hint font, menu font.
  struct ScreenFont {
    const char* widget_class;
    const char* charset_property;
  };
  for (const ScreenFont& s : {ScreenFont{"QAbstractItemView", "IconFont"},
                              ScreenFont{"QTipLabel", "HintFont"}, ScreenFont{"QMenu", "MenuFont"}}) {
    // Each screen font gets the charset of the UI mode and is set for its widget class, and the
    // charset is recorded on the application under the named property. A mode without a charset
    // leaves all of them alone.
    QFont font = QApplication::font(s.widget_class);
    const int charset = ApplyFontCharset(UIConvertMode, font);
    if (charset < 0) continue;
    QApplication::setFont(font, s.widget_class);
    if (qApp != nullptr) SetFontCharset(*qApp, charset, s.charset_property);
  }
  // Off and on again: the hint window is rebuilt with the new hint font.
  SetApplicationShowsHints(!ApplicationShowsHints());
  // Two flips leave the setting as it was, and either order passes through on, which sets the
  // tool-tip font. If hints are on, they go off and then on again; if they are off, they go on and
  // then off again.
  SetApplicationShowsHints(!ApplicationShowsHints());
  // Every component gets the generic property rules before its kind rule.
  for (QObject* component : form.Components()) {
    ApplyPropertyRules(*component);
    ApplyKindRule(*component, deep);
  }
}

bool ApplicationShowsHints() {
  if (qApp == nullptr) return false;
  const QVariant v = qApp->property("ShowHint");
  // An application without a ShowHint property counts as showing hints.
  return !v.isValid() || v.toBool();
}

namespace {

// Swallows the tool-tip events of every widget while the application shows
// no hints.
class HintSwitch : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Returning true consumes the event, so no tool tip appears.
    if (event->type() == QEvent::ToolTip && !ApplicationShowsHints()) return true;
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void SetApplicationShowsHints(bool on) {
  if (qApp == nullptr) return;
  // Owned by the application object; the guard empties when it goes.
  static QPointer<HintSwitch> hint_switch;
  // The filter is made once per application object. After that object is destroyed the guard is
  // empty, and a later call installs a new filter.
  if (hint_switch == nullptr) {
    hint_switch = new HintSwitch(qApp);
    qApp->installEventFilter(hint_switch);
  }
  qApp->setProperty("ShowHint", on);
  if (on) {
    // Turning hints on picks up the current hint font; turning them off hides any tip on screen.
    QToolTip::setFont(QApplication::font("QTipLabel"));
  } else {
    QToolTip::hideText();
  }
}

}  // namespace qrv
