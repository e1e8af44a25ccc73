/*
 * Translates a desktop edit mask into a QLineEdit input mask in two passes. The first splits off
 * the mask part and reads the blank character. The second maps the mask character by character.
 */
#include "controls/edit_mask.h"

#include <QStringList>

namespace qrv {

QString ToQtInputMask(const QString& desktop_mask) {
  if (desktop_mask.isEmpty()) return QString();
  // The mask part ends at the first ";" that is not escaped.
  QString mask;
  QString rest;
  for (qsizetype i = 0; i < desktop_mask.size(); ++i) {
    // Escaped pairs are copied whole so that "\;" stays in the mask: "\;99;1;*" gives mask "\;99"
    // and rest "1;*".
    if (desktop_mask[i] == QLatin1Char('\\') && i + 1 < desktop_mask.size()) {
      mask += desktop_mask.mid(i, 2);
      ++i;
    } else if (desktop_mask[i] == QLatin1Char(';')) {
      rest = desktop_mask.mid(i + 1);
      break;
    } else {
      mask += desktop_mask[i];
    }
  }
  QStringList fields = rest.split(QLatin1Char(';'));
  // The blank is the first character of the third field ("*" in that example), else "_", which
  // also covers an empty third field.
  QChar blank = fields.size() >= 2 && !fields[1].isEmpty() ? fields[1][0] : QLatin1Char('_');

  QString out;
  for (qsizetype i = 0; i < mask.size(); ++i) {
    QChar c = mask[i];
    if (c == QLatin1Char('\\') && i + 1 < mask.size()) {
      out += QLatin1Char('\\');
      out += mask[++i];
      continue;
    }
    // "<>" is checked before the switch, since a lone "<" or ">" maps to itself.
    if (c == QLatin1Char('<') && i + 1 < mask.size() && mask[i + 1] == QLatin1Char('>')) {
      out += QLatin1Char('!');
      ++i;
      continue;
    }
    switch (c.unicode()) {
      case 'L':
        out += QLatin1Char('A');
        break;
      case 'l':
        out += QLatin1Char('a');
        break;
      case 'A':
        out += QLatin1Char('N');
        break;
      case 'a':
        out += QLatin1Char('n');
        break;
      case 'C':
        out += QLatin1Char('X');
        break;
      case 'c':
        out += QLatin1Char('x');
        break;
      case '0':
        out += QLatin1Char('9');
        break;
      case '9':
        out += QLatin1Char('0');
        break;
      case '#':
      case '>':
      case '<':
        out += c;
        break;
      case '_':
        out += QLatin1Char(' ');
        break;
      case '!':
        break;
      case 'N':
      case 'n':
      case 'X':
      case 'x':
      case 'D':
      case 'd':
      case 'H':
      case 'h':
      case 'B':
      case 'b':
        out += QLatin1Char('\\');
        out += c;
        break;
      default:
        out += c;
    }
  }
  // A mask of only dropped characters, such as "!", yields no mask rather than a bare ";_".
  if (out.isEmpty()) return QString();
  out += QLatin1Char(';');
  out += blank;
  return out;
}

}  // namespace qrv
