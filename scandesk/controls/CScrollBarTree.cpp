/*
 * Ties two overlays to a tree: they are created without a parent, move into the tree's parent when
 * attached, and are realigned after the tree has painted itself.
 */
#include "controls/CScrollBarTree.h"

namespace controls {

CScrollBarTree::CScrollBarTree(QWidget* parent)
    : QTreeWidget(parent), m_pHorzBar(new CScrollBarEx), m_pVertBar(new CScrollBarEx) {
  if (parent) PreSubclassWindow();
}

CScrollBarTree::~CScrollBarTree() {
  // Null when the parent has already deleted the overlay, and deleting null does nothing. An
  // overlay never attached has no other owner.
  delete m_pHorzBar.data();
  delete m_pVertBar.data();
}

void CScrollBarTree::PreSubclassWindow() {
  if (m_pHorzBar) m_pHorzBar->Attach(this, 0);
  if (m_pVertBar) m_pVertBar->Attach(this, 1);
}

void CScrollBarTree::paintEvent(QPaintEvent* e) {
  QTreeWidget::paintEvent(e);
  if (m_pHorzBar) m_pHorzBar->UpdatePosition();
  if (m_pVertBar) m_pVertBar->UpdatePosition();
}

}  // namespace controls
