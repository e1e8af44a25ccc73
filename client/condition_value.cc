/*
 * Turns a selection panel's state into a condition array: range mode gives the marker plus the
 * begin and end texts, and list mode gives the marker plus one element per list row.
 */
#include "client/condition_value.h"

#include <vector>

#include "controls/select_panel.h"

namespace qrv {

Variant PanelCondition(const TSelectPanel& panel) {
  std::vector<Variant> items;
  if (panel.InRangeMode()) {
    items = {Variant(std::string(1, '\x04')), Variant(panel.BeginEdit()->text().toStdString()),
             Variant(panel.EndEdit()->text().toStdString())};
    return Variant::ArrayOf(std::move(items));
  }
  items.emplace_back(std::string(1, '\x05'));
  for (const QStringList& row : panel.Items()) {
    bool has_sub_items = false;
    // A row counts as having sub-items only when some column after the caption is non-empty; e.g.
    // ["A", "", ""] becomes the plain string "A", while ["A", "", "x"] becomes an array of all
    // three texts.
    for (qsizetype i = 1; i < row.size(); ++i) has_sub_items = has_sub_items || !row[i].isEmpty();
    if (!has_sub_items) {
      items.emplace_back(row.value(0).toStdString());
      continue;
    }
    std::vector<Variant> columns;
    for (const QString& text : row) columns.emplace_back(text.toStdString());
    items.push_back(Variant::ArrayOf(std::move(columns)));
  }
  return Variant::ArrayOf(std::move(items));
}

}  // namespace qrv
