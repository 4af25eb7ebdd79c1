#include "controls/CScrollBarEx.h"

#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include "controls/core/ScrollOverlayLayout.h"

namespace controls {
namespace {

// Converts a bitmap on first use and keeps it until the program ends. The returned reference stays
// valid because std::map does not move its elements when others are added. The map has no lock, so
// calls belong on the GUI thread.
const QImage& PieceImage(int id) {
  static std::map<int, QImage> cache;
  auto it = cache.find(id);
  if (it != cache.end()) return it->second;
  const OverlayBitmap& b = OverlaySkinBitmap(id);
  // Format_RGB32 expects 0xFF in the top byte of each pixel, which is why it is OR-ed in below.
  QImage img(b.width, b.height, QImage::Format_RGB32);
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) img.setPixel(x, y, 0xFF000000u | b.At(x, y));
  return cache.emplace(id, std::move(img)).first->second;
}

// The real bar's thumb span along its axis and its thickness.
OverlayBarInfo BarInfo(const QScrollBar* bar) {
  // QScrollBar's own initStyleOption is protected, so the option is filled from the public
  // getters. The range, page step, position and direction decide where the style puts the thumb.
  QStyleOptionSlider opt;
  opt.initFrom(bar);
  opt.subControls = QStyle::SC_All;
  opt.orientation = bar->orientation();
  opt.minimum = bar->minimum();
  opt.maximum = bar->maximum();
  opt.sliderPosition = bar->sliderPosition();
  opt.sliderValue = bar->value();
  opt.singleStep = bar->singleStep();
  opt.pageStep = bar->pageStep();
  opt.upsideDown = bar->invertedAppearance();
  if (bar->orientation() == Qt::Horizontal) opt.state |= QStyle::State_Horizontal;
  const QRect slider =
      bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
  OverlayBarInfo info;
  info.width = bar->width();
  info.height = bar->height();
  const bool vertical = bar->orientation() == Qt::Vertical;
  // The end is exclusive: a thumb at top 30 with height 40 ends at 70, whereas QRect::bottom()
  // would give 69.
  info.thumbStart = vertical ? slider.top() : slider.left();
  info.thumbEnd = vertical ? slider.top() + slider.height() : slider.left() + slider.width();
  // Arrow buttons are taken as square, so a vertical bar 17 pixels wide has arrows 17 pixels long.
  info.lineButton = vertical ? bar->width() : bar->height();
  return info;
}

int BarExtent(const QWidget* w) { return w->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w); }

}  // namespace

CScrollBarEx::CScrollBarEx() : QWidget(nullptr) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Qt does not clear the background of an opaque widget before painting, so the pieces have to
  // cover it.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

CScrollBarEx::~CScrollBarEx() = default;

BOOL CScrollBarEx::Attach(QAbstractScrollArea* target, int type) {
  // All checks come before any member changes, so a failed call leaves an earlier attachment as it
  // was.
  if (!target) return FALSE;
  if (type != 0 && type != 1) return FALSE;
  QWidget* parent = target->parentWidget();
  if (!parent) return FALSE;
  m_pTarget = target;
  m_nType = type;
  const int extent = BarExtent(target);
  // A first placement along the target's edge, refined by UpdatePosition. QRect::right() is left +
  // width - 1, hence the + 1: a target at x 10, 200 wide, with extent 17 has right 209, so left
  // becomes 193 and the width 17.
  QRect r = target->geometry();
  if (type == 1)
    r.setLeft(r.right() + 1 - extent);
  else
    r.setTop(r.bottom() + 1 - extent);
  // The parent comes first because geometry is relative to it, and show() must follow because
  // setParent hides the widget.
  setParent(parent);
  setGeometry(r);
  show();
  UpdatePosition();
  return TRUE;
}

void CScrollBarEx::UpdatePosition() {
  // The QPointer turns null when the scroll area is deleted, which makes later calls harmless
  // no-ops.
  if (!m_pTarget || !parentWidget()) return;
  m_pTarget->lower();
  QScrollBar* bar = m_nType == 1 ? m_pTarget->verticalScrollBar() : m_pTarget->horizontalScrollBar();
  // isVisibleTo asks whether the bar would show if the target did, so a target that is itself
  // still hidden does not count as having no bar.
  if (!bar || !bar->isVisibleTo(m_pTarget)) {
    hide();
    return;
  }
  // The bar sits deeper inside the scroll area, so its origin is mapped up. mapTo needs an
  // ancestor of the bar, which the target's parent is.
  const QRect r(bar->mapTo(parentWidget(), QPoint(0, 0)), bar->size());
  if (geometry() != r) setGeometry(r);
  if (!isVisible()) show();
  raise();
  update();
}

void CScrollBarEx::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (m_nType == 1)
    DrawVertical(p);
  else
    DrawHorizontal(p);
}

void CScrollBarEx::DrawVertical(QPainter& dc) {
  if (!m_pTarget) return;
  const QScrollBar* bar = m_pTarget->verticalScrollBar();
  if (!bar) return;
  const int extent = BarExtent(bar);
  // Each image is stretched to its piece's rectangle, and pieces without area, as on a very short
  // bar, are skipped.
  for (const OverlayPiece& piece : VerticalOverlayPieces(BarInfo(bar), extent, extent))
    if (piece.w > 0 && piece.h > 0)
      dc.drawImage(QRect(piece.x, piece.y, piece.w, piece.h), PieceImage(piece.id));
}

void CScrollBarEx::DrawHorizontal(QPainter& dc) {
  if (!m_pTarget) return;
  const QScrollBar* bar = m_pTarget->horizontalScrollBar();
  if (!bar) return;
  const int extent = BarExtent(bar);
  for (const OverlayPiece& piece : HorizontalOverlayPieces(BarInfo(bar), extent, extent))
    if (piece.w > 0 && piece.h > 0)
      dc.drawImage(QRect(piece.x, piece.y, piece.w, piece.h), PieceImage(piece.id));
}

}  // namespace controls
