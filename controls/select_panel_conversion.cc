// The text converter's kind rule for the selection panel: the panel's texts
// are rewritten through its own properties, so that captions, hints and the
// layout follow. Registered with the converter when the UI library loads.
#include <QTreeWidgetItem>

#include "codepage/ui/code_converter.h"
#include "controls/select_panel.h"

namespace qrv {
namespace {

QStringList ConvertLines(const TCodeConverter& c, QStringList lines) {
  for (QString& line : lines) line = c.ConvertListText(line);
  return lines;
}

// The list-view rule on the panel's list: per column, its caption (once when
// there are rows, before the first row's text), then the row captions
// (column 0) or the sub-items (column c: sub-item c - 1) the rows have.
void ConvertPanelList(const TCodeConverter& c, TPellListView& view) {
  QTreeWidgetItem* header = view.headerItem();
  const int rows = view.topLevelItemCount();
  for (int col = 0; col < view.columnCount(); ++col) {
    if (rows == 0) header->setText(col, c.ConvertListText(header->text(col)));
    for (int r = 0; r < rows; ++r) {
      if (r == 0) header->setText(col, c.ConvertListText(header->text(col)));
      QTreeWidgetItem* item = view.topLevelItem(r);
      if (col == 0 || col < item->columnCount()) item->setText(col, c.ConvertListText(item->text(col)));
    }
  }
}

void ConvertSelectPanel(const TCodeConverter& c, QObject& component, bool /*deep*/) {
  auto& panel = static_cast<TSelectPanel&>(component);
  panel.SetChildHints(ConvertLines(c, panel.ChildHints()));
  panel.SetBeginWords(ConvertLines(c, panel.BeginWords()));
  panel.SetFinalWords(ConvertLines(c, panel.FinalWords()));
  panel.SetHintWord(c.ConvertListText(panel.HintWord()));
  ConvertPanelList(c, *panel.ListView());
}

const bool kRegistered = [] {
  TCodeConverter::AddKindRule(TSelectPanel::staticMetaObject, ConvertSelectPanel);
  return true;
}();

}  // namespace
}  // namespace qrv
