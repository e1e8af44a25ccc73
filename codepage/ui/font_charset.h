// Fonts and their character sets. Qt fonts have no character set, so the
// character set a font is meant for (the values of the Windows font API:
// 1 default, 134 GB2312, 136 Big5) is kept beside it: in the dynamic property
// "<name>Charset" of the object whose font property <name> it is (for
// example "FontCharset" of a widget's "Font"), and on the application object
// for the screen fonts ("IconFontCharset", "HintFontCharset",
// "MenuFontCharset"). It is honoured through the fallback fonts the face gets:
// the installation's face "SimSun" first, then CJK fonts from the system that
// hold the script of that character set, so that Chinese texts render on a
// machine without SimSun.
#ifndef QRV_CODEPAGE_UI_FONT_CHARSET_H_
#define QRV_CODEPAGE_UI_FONT_CHARSET_H_

#include <QFont>
#include <QObject>

namespace qrv {

inline constexpr int kDefaultCharset = 1;
inline constexpr int kGB2312Charset = 134;
inline constexpr int kBig5Charset = 136;
inline constexpr char kFontFace[] = "SimSun";

// Gives `font` the face "SimSun" and the fallback fonts of `charset`.
void SetFontFaceAndCharset(QFont& font, int charset);

// The character set kept for the font property `font_property` of `owner`;
// kDefaultCharset when none was set.
int FontCharset(const QObject& owner, const char* font_property = "Font");
void SetFontCharset(QObject& owner, int charset, const char* font_property = "Font");

}  // namespace qrv

#endif  // QRV_CODEPAGE_UI_FONT_CHARSET_H_
