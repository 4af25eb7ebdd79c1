#include "controls/CScrollBarTree.h"

namespace controls {

CScrollBarTree::CScrollBarTree(QWidget* parent) : QTreeWidget(parent) {
  if (parent) PreSubclassWindow();
}

CScrollBarTree::~CScrollBarTree() {
  // The overlays are members: take them out of the parent's children first.
  m_horzBar.setParent(nullptr);
  m_vertBar.setParent(nullptr);
}

void CScrollBarTree::PreSubclassWindow() {
  m_horzBar.Attach(this, 0);
  m_vertBar.Attach(this, 1);
}

void CScrollBarTree::paintEvent(QPaintEvent* e) {
  QTreeWidget::paintEvent(e);
  m_horzBar.UpdatePosition();
  m_vertBar.UpdatePosition();
}

}  // namespace controls
