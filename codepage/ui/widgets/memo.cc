/*
 * Converts between the memo's text blocks and a list of lines.
 */
#include "codepage/ui/widgets/memo.h"

#include <QTextBlock>

namespace qrv {

QStringList TMemo::Lines() const {
  QStringList lines;
  for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) lines << b.text();
  // An empty document still has one empty block, so it reports no lines.
  if (lines.size() == 1 && lines.front().isEmpty()) lines.clear();
  return lines;
}

void TMemo::SetLines(const QStringList& lines) { setPlainText(lines.join('\n')); }

}  // namespace qrv
