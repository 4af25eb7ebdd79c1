// CScrollBarTree: a tree control whose scroll bars carry painted overlays
// (CScrollBarEx), kept in place at every paint of the tree.
#pragma once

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

  CScrollBarEx& HorizontalOverlay() { return m_horzBar; }
  CScrollBarEx& VerticalOverlay() { return m_vertBar; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  CScrollBarEx m_horzBar;
  CScrollBarEx m_vertBar;
};

}  // namespace controls
