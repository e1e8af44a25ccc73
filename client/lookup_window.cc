/*
 * A modal chooser over a list of strings. The constructor fills the list, preselects the current
 * value or the first row, and wires OK, Cancel, double-click and the keys to Finish. Exec runs a
 * local event loop that Finish ends through the done signal, and Choose bundles construction, Exec
 * and Chosen into one call.
 */
#include "client/lookup_window.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>

#include "codepage/ui/widgets/button.h"
#include "codepage/ui/widgets/label.h"

namespace qrv {

LookupWindow::LookupWindow(const QString& title, const QStringList& values, const QString& current,
                           QWidget* parent)
    : TQVForm(parent), list_(new QListWidget(this)) {  // the values are data: not a component
  setWindowFlag(Qt::Dialog);
  setWindowModality(Qt::ApplicationModal);
  setWindowTitle(title);
  list_->addItems(values);
  QList<QListWidgetItem*> found = list_->findItems(current, Qt::MatchExactly);
  // When current is not in the list the first row is selected; with an empty list there is no row
  // 0, so no item is current and Chosen returns empty text.
  list_->setCurrentRow(found.isEmpty() ? 0 : list_->row(found.first()));
  auto* hint = Own<TLabel>(QStringLiteral("双击选择 Double-click to choose"), this);
  ok_ = Own<TButton>(QStringLiteral("确定 OK"), this);
  cancel_ = Own<TButton>(QStringLiteral("取消 Cancel"), this);
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, [this] { Finish(true); });
  connect(cancel_, &QPushButton::clicked, this, [this] { Finish(false); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { Finish(true); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(hint);
  layout->addWidget(list_, 1);
  layout->addLayout(buttons);
  resize(260, 340);
  ConvertOnce();
}

QString LookupWindow::Chosen() const {
  QListWidgetItem* item = list_->currentItem();
  return accepted_ && item != nullptr ? item->text() : QString();
}

void LookupWindow::Finish(bool accepted) {
  // Finish acts once per Exec, so an OK followed by a close event cannot overwrite the result or
  // emit done twice.
  if (finished_) return;
  finished_ = true;
  // Accepting while no item is current counts as cancelling.
  accepted_ = accepted && list_->currentItem() != nullptr;
  hide();
  Q_EMIT done(accepted_);
}

void LookupWindow::closeEvent(QCloseEvent* event) {
  Finish(false);
  event->accept();
}

void LookupWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    Finish(false);
  } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    Finish(true);
  } else {
    TQVForm::keyPressEvent(event);
  }
}

bool LookupWindow::Exec() {
  // Resetting both flags lets the same window be shown again after an earlier Exec.
  finished_ = false;
  accepted_ = false;
  QEventLoop loop;
  connect(this, &LookupWindow::done, &loop, &QEventLoop::quit);
  show();
  loop.exec();
  return accepted_;
}

QString LookupWindow::Choose(QWidget* parent, const QString& title, const QStringList& values,
                             const QString& current) {
  LookupWindow window(title, values, current, parent);
  window.Exec();
  return window.Chosen();
}

}  // namespace qrv
