#include "client/lookup_window.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

namespace qrv {

LookupWindow::LookupWindow(const QString& title, const QStringList& values, const QString& current,
                           QWidget* parent)
    : QDialog(parent), list_(new QListWidget(this)) {
  setWindowTitle(title);
  list_->addItems(values);
  QList<QListWidgetItem*> found = list_->findItems(current, Qt::MatchExactly);
  list_->setCurrentRow(found.isEmpty() ? 0 : list_->row(found.first()));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addWidget(buttons);
  resize(220, 320);
}

QString LookupWindow::Chosen() const {
  QListWidgetItem* item = list_->currentItem();
  return item != nullptr ? item->text() : QString();
}

QString LookupWindow::Choose(QWidget* parent, const QString& title, const QStringList& values,
                             const QString& current) {
  LookupWindow window(title, values, current, parent);
  return window.exec() == QDialog::Accepted ? window.Chosen() : QString();
}

}  // namespace qrv
