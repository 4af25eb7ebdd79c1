// CScrollBarTree: a tree control whose scroll bars carry painted overlays
// (CScrollBarEx), kept in place at every paint of the tree.
#pragma once

#include <QPointer>
#include <QTreeWidget>

#include "controls/CScrollBarEx.h"

namespace controls {

class CScrollBarTree : public QTreeWidget {
 public:
  // With a parent the overlays are attached at once; otherwise
  // PreSubclassWindow attaches them once the tree has its parent.
  explicit CScrollBarTree(QWidget* parent = nullptr);
  ~CScrollBarTree() override;

  void PreSubclassWindow();

  CScrollBarEx& HorizontalOverlay() { return *m_pHorzBar; }
  CScrollBarEx& VerticalOverlay() { return *m_pVertBar; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  // Siblings of the tree in its parent, which may delete them first.
  QPointer<CScrollBarEx> m_pHorzBar;
  QPointer<CScrollBarEx> m_pVertBar;
};

}  // namespace controls
