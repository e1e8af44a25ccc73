/*
 * Builds a headerless single-column tree; AddNode adds items under a parent or at the root, and
 * Nodes lists them parent first.
 */
#include "codepage/ui/widgets/tree_view.h"

namespace qrv {

TTreeView::TTreeView(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
}

QTreeWidgetItem* TTreeView::AddNode(QTreeWidgetItem* parent, const QString& text) {
  auto* node = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
  node->setText(0, text);
  return node;
}

std::vector<QTreeWidgetItem*> TTreeView::Nodes() const {
  std::vector<QTreeWidgetItem*> nodes;
  std::vector<QTreeWidgetItem*> stack;
  // Pushing in reverse makes the stack pop in order: roots A(B, C), D yield A, B, C, D.
  for (int i = topLevelItemCount() - 1; i >= 0; --i) stack.push_back(topLevelItem(i));
  while (!stack.empty()) {
    QTreeWidgetItem* n = stack.back();
    stack.pop_back();
    nodes.push_back(n);
    for (int i = n->childCount() - 1; i >= 0; --i) stack.push_back(n->child(i));
  }
  return nodes;
}

}  // namespace qrv
