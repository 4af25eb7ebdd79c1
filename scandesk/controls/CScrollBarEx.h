// CScrollBarEx: a painted window laid exactly over a scroll area's vertical
// or horizontal scroll bar. It draws arrows, track and thumb from the
// program's own bitmaps at the positions the real bar has, and takes no
// input: the pointer reaches the real bar beneath it.
#pragma once

#include <QAbstractScrollArea>
#include <QPointer>
#include <QWidget>

#include "win/types.h"

namespace controls {

class CScrollBarEx : public QWidget {
 public:
  CScrollBarEx();
  ~CScrollBarEx() override;

  // Places the overlay over `target`'s bar: type 1 vertical, 0 horizontal.
  // False for a null target, another type, or a target without a parent
  // window to hold the overlay beside it.
  BOOL Attach(QAbstractScrollArea* target, int type);
  // Moves the overlay onto the real bar and repaints it; hides it while the
  // real bar is hidden.
  void UpdatePosition();

  int BarType() const { return m_nType; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  void DrawVertical(QPainter& dc);
  void DrawHorizontal(QPainter& dc);

  QPointer<QAbstractScrollArea> m_pTarget;
  int m_nType = 1;
};

}  // namespace controls
