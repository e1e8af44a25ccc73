// TTabSet: a row of tabs without pages of their own.
#ifndef QRV_CODEPAGE_UI_WIDGETS_TAB_SET_H_
#define QRV_CODEPAGE_UI_WIDGETS_TAB_SET_H_

#include <QStringList>
#include <QTabBar>

namespace qrv {

class TTabSet : public QTabBar {
  Q_OBJECT
  Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
  Q_PROPERTY(QFont Font READ font WRITE setFont)
 public:
  using QTabBar::QTabBar;
  QStringList Tabs() const;
  // Replaces the tab texts (adding or removing tabs to match).
  void SetTabs(const QStringList& tabs);
};

}  // namespace qrv

#endif  // QRV_CODEPAGE_UI_WIDGETS_TAB_SET_H_
