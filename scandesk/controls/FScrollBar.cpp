/*
 * Turns mouse, timer and leave events into calls on a ScrollBarModel and carries out the effects
 * it returns. The input handlers hand those effects to Apply, which posts positions, switches the
 * repeat timer, gives up the mouse grab and repaints. The model keeps the position, orientation
 * and part rectangles; the widget keeps the skin bitmap, its cell size and the prepared grips.
 * paintEvent combines the two by copying skin cells into the model's rectangles.
 */
#include "controls/FScrollBar.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

#include "controls/FButtonBase.h"
#include "controls/FMemDC.h"
#include "controls/PageListMessages.h"
#include "controls/QtRect.h"
#include "controls/SkinImage.h"
#include "ui/controlmsg.h"

namespace controls {

FScrollBar::FScrollBar(QWidget* parent) : QWidget(parent), ui::MessageTarget(this) {
  // Without tracking, Qt reports moves only while a button is held, and the model would not learn
  // of hovering.
  setMouseTracking(true);
}

FScrollBar::~FScrollBar() { ReleaseSkin(); }

BOOL FScrollBar::Create(DWORD style, const QRect& rect, QWidget* parent, UINT id) {
  setParent(parent);
  id_ = id;
  setObjectName(QStringLiteral("FScrollBar_Wnd"));
  model_.SetHorizontal((style & SBS_VERT) == 0);
  setGeometry(rect);
  // Qt holds back the resize event of a hidden widget until it is shown, so the layout is computed
  // here at once. The orientation has to be set before this.
  model_.RecalcLayout(ToRECT(QRect(QPoint(0, 0), rect.size())));
  // setParent() hides the widget, so it has to be shown again.
  show();
  return TRUE;
}

bool FScrollBar::LoadSkin(std::u16string path) {
  QImage img = LoadSkinImage(path);
  // Tested before ReleaseSkin(), which would otherwise throw away the working skin on a failed
  // load.
  if (img.isNull()) return false;
  ReleaseSkin();
  skin_ = std::move(img);
  // Cell() depends on these sizes, so they are set before the grips are cut out. An 85 x 68 bitmap
  // gives cells of 17 x 17; the division drops any remainder.
  cellWidth_ = skin_.width() / 5;
  cellHeight_ = skin_.height() / 4;
  for (int row = 0; row < 3; ++row) {
    // The pixels are edited as plain ARGB32, whose 32-bit layout matches QRgb. The mask below
    // ignores alpha, so white of any opacity becomes fully transparent.
    QImage g = skin_.copy(Cell(4, row)).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < g.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(g.scanLine(y));
      for (int x = 0; x < g.width(); ++x)
        if ((line[x] & 0xFFFFFF) == 0xFFFFFF) line[x] = 0;
    }
    grips_[row] = g.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  update();
  return true;
}

void FScrollBar::ReleaseSkin() {
  skin_ = QImage();
  for (QImage& g : grips_) g = QImage();
  cellWidth_ = cellHeight_ = 0;
}

QRect FScrollBar::Cell(int column, int row) const {
  return QRect(column * cellWidth_, row * cellHeight_, cellWidth_, cellHeight_);
}

int FScrollBar::SetScrollInfo(const SCROLLINFO& si, BOOL redraw) {
  model_.SetScrollInfo(si);
  if (redraw) update();
  return 1;
}

void FScrollBar::SetScrollRange(int min, int max, BOOL redraw) {
  // The mask marks the range as the only valid part; the zeros in the other fields are fillers,
  // not values to set. SetScrollPos and SetScrollPage work the same way.
  SetScrollInfo(SCROLLINFO{28, SIF_RANGE, min, max, 0, 0, 0}, redraw);
}

int FScrollBar::SetScrollPos(int pos, BOOL redraw) {
  // Read before the update, so that the caller gets the previous position.
  const int old = model_.GetScrollPos();
  SetScrollInfo(SCROLLINFO{28, SIF_POS, 0, 0, 0, pos, 0}, redraw);
  return old;
}

void FScrollBar::SetScrollPage(UINT page, BOOL redraw) {
  SetScrollInfo(SCROLLINFO{28, SIF_PAGE, 0, 0, page, 0, 0}, redraw);
}

void FScrollBar::Apply(const ScrollBarModel::Effects& fx) {
  const HWND parent = NotifyWindowOf(this);
  const UINT msg = model_.IsHorizontal() ? WM_HSCROLL : WM_PAGELIST_SCROLLPOS;
  for (int pos : fx.reports) ui::PostMessage(parent, msg, static_cast<WPARAM>(pos), 0);
  if (fx.startRepeat) SetTimer(kScrollRepeatTimer, 100);
  if (fx.stopRepeat) KillTimer(kScrollRepeatTimer);
  // The check keeps the bar from ending a grab that belongs to another widget.
  if (fx.releaseCapture && mouseGrabber() == this) releaseMouse();
  if (fx.invalidate) update();
}

void FScrollBar::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  model_.RecalcLayout(ToRECT(rect()));
}

void FScrollBar::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) Apply(model_.LButtonDown(ToPOINT(e->pos())));
}

void FScrollBar::mouseDoubleClickEvent(QMouseEvent* e) {
  // The second click of a double click steps like the first.
  mousePressEvent(e);
}

void FScrollBar::mouseMoveEvent(QMouseEvent* e) {
  Apply(model_.MouseMove(ToPOINT(e->pos()), (e->buttons() & Qt::LeftButton) != 0));
  // Set by a move and cleared on leaving, so the model hears of a leave only after it has seen the
  // pointer move.
  tracking_ = true;
}

void FScrollBar::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) Apply(model_.LButtonUp(ToPOINT(e->pos())));
}

void FScrollBar::leaveEvent(QEvent* e) {
  if (tracking_) {
    tracking_ = false;
    Apply(model_.MouseLeave());
  }
  QWidget::leaveEvent(e);
}

LRESULT FScrollBar::WindowProc(UINT message, WPARAM wParam, LPARAM) {
  // A timer message carries no pointer position, so the current one is fetched and mapped into the
  // widget for each repeat.
  if (message == WM_TIMER && wParam == kScrollRepeatTimer)
    Apply(model_.RepeatTick(ToPOINT(mapFromGlobal(QCursor::pos()))));
  return 0;
}

void FScrollBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  FMemDC mem(&p, rect(), false);
  if (skin_.isNull()) return;
  QPainter& dc = mem.dc();
  const ScrollBarModel& m = model_;
  const bool horiz = m.IsHorizontal();
  // Only the hot part shows the model's state row; the other parts fall back to row 0.
  auto rowFor = [&](ScrollBarPart part) { return m.HotPart() == part ? m.StateRow() : 0; };
  dc.drawImage(ToQRect(m.FirstArrowRect()), skin_, Cell(0, rowFor(ScrollBarPart::FirstArrow)));
  dc.drawImage(ToQRect(m.SecondArrowRect()), skin_, Cell(1, rowFor(ScrollBarPart::SecondArrow)));
  dc.drawImage(ToQRect(m.TrackRect()), skin_, Cell(3, 0));

  const int r = rowFor(ScrollBarPart::Thumb);
  const QRect thumb = ToQRect(m.ThumbRect());
  const QRect cell = Cell(2, r);
  const int cellLen = horiz ? cell.width() : cell.height();
  const int len = horiz ? thumb.width() : thumb.height();
  // Thumb in three pieces along the axis: 5-pixel caps, stretched middle.
  auto piece = [&](int cellFrom, int cellLength, int thumbFrom, int thumbLength) {
    if (cellLength <= 0 || thumbLength <= 0) return;
    const QRect src = horiz ? QRect(cell.left() + cellFrom, cell.top(), cellLength, cell.height())
                            : QRect(cell.left(), cell.top() + cellFrom, cell.width(), cellLength);
    const QRect dst = horiz ? QRect(thumb.left() + thumbFrom, thumb.top(), thumbLength, thumb.height())
                            : QRect(thumb.left(), thumb.top() + thumbFrom, thumb.width(), thumbLength);
    dc.drawImage(dst, skin_, src);
  };
  // With a cell 17 long and a thumb 60 long, the caps are copied 5 to 5 and the middle stretches 7
  // source pixels over 50. piece() skips the middle when the thumb is 10 pixels or shorter.
  piece(0, 5, 0, 5);
  piece(5, cellLen - 10, 5, len - 10);
  piece(cellLen - 5, 5, len - 5, 5);

  // Drawn after the thumb pieces so that it lies on top of them. r also indexes grips_, which has
  // entries for rows 0 to 2 only.
  const QImage& grip = grips_[r];
  if (!grip.isNull()) {
    // The grip keeps its cell length along the axis and is centred: 17 pixels on a thumb of 60
    // start (60 - 17) / 2 = 21 pixels in. Across the axis it is stretched to the thumb.
    const int gl = horiz ? cellWidth_ : cellHeight_;
    const QRect dst = horiz ? QRect(thumb.left() + (len - gl) / 2, thumb.top(), gl, thumb.height())
                            : QRect(thumb.left(), thumb.top() + (len - gl) / 2, thumb.width(), gl);
    dc.drawImage(dst, grip, grip.rect());
  }
}

}  // namespace controls
