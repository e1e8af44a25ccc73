/*
 * Reads and rewrites the bar's tab texts; SetTabs trims surplus tabs from the end, renames the
 * rest in place and appends any missing.
 */
#include "codepage/ui/widgets/tab_set.h"

namespace qrv {

QStringList TTabSet::Tabs() const {
  QStringList tabs;
  for (int i = 0; i < count(); ++i) tabs << tabText(i);
  return tabs;
}

void TTabSet::SetTabs(const QStringList& tabs) {
  while (count() > tabs.size()) removeTab(count() - 1);
  for (int i = 0; i < tabs.size(); ++i) {
    if (i < count()) {
      setTabText(i, tabs[i]);
    } else {
      addTab(tabs[i]);
    }
  }
}

}  // namespace qrv
