// A panel of the main window: a child window created once, modeless and
// hidden, with the main window (or another panel) as parent, then shown,
// hidden and placed by its owner. It paints a kept background buffer and
// receives window messages; skinned controls on it report their clicks to
// OnCommand.
#pragma once

#include <QSize>
#include <QWidget>

#include "controls/FMemDC.h"
#include "ui/message.h"
#include "win/types.h"

class ChildPanel : public QWidget, public ui::MessageTarget {
 public:
  // `templateSize` is the panel's size until its owner places it; `fill` the
  // colour of its background. A panel with `transparent` set paints nothing
  // and shows its parent's pixels.
  ChildPanel(QSize templateSize, COLORREF fill, bool transparent = false);
  ~ChildPanel() override;

  // Makes the panel a hidden child of `parent` and initialises it once.
  bool Create(QWidget* parent);
  bool IsCreated() const { return created_; }

 protected:
  virtual BOOL OnInitDialog() { return TRUE; }
  virtual void OnCommand(int id) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

  // Repaints the background buffer at the panel's size.
  void PaintBackground();

  controls::FMemDC m_memDC{false};
  COLORREF m_clrFill;

 private:
  bool transparent_;
  bool created_ = false;
};
