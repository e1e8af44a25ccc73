#include "codepage/ui/font_charset.h"

#include <QByteArray>
#include <QStringList>
#include <QVariant>

namespace qrv {

namespace {

QByteArray CharsetProperty(const char* font_property) { return QByteArray(font_property) + "Charset"; }

}  // namespace

void SetFontFaceAndCharset(QFont& font, int charset) {
  QStringList families{QString::fromLatin1(kFontFace)};
  // WenQuanYi Zen Hei (Debian fonts-wqy-zenhei) holds both scripts; the
  // Noto fonts, where installed, are chosen by the script of the character set.
  if (charset == kBig5Charset) {
    families << "WenQuanYi Zen Hei"
             << "Noto Sans CJK TC"
             << "AR PL UMing TW";
  } else {
    families << "WenQuanYi Zen Hei"
             << "Noto Sans CJK SC"
             << "AR PL UMing CN";
  }
  font.setFamilies(families);
}

int FontCharset(const QObject& owner, const char* font_property) {
  QVariant v = owner.property(CharsetProperty(font_property).constData());
  return v.isValid() ? v.toInt() : kDefaultCharset;
}

void SetFontCharset(QObject& owner, int charset, const char* font_property) {
  owner.setProperty(CharsetProperty(font_property).constData(), charset);
}

}  // namespace qrv
