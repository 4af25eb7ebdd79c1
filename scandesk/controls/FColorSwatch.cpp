/*
 * Keeps a colour and a selected mark for each swatch and paints from them: setting them only
 * schedules a repaint, and the later draw insets the box while neither hover nor selection holds.
 */
#include "controls/FColorSwatch.h"

#include "ui/gdi.h"

namespace controls {

FClr::~FClr() = default;
FXinZhuang::~FXinZhuang() = default;

void FClr::SetColor(COLORREF color, bool selected) {
  m_clr = color;
  m_bSelected = selected ? 1 : 0;
  update();
}

void FClr::DrawSkin(QPainter& dc, const QRect& r) {
  const QRect box = (m_bHover || m_bSelected) ? r : r.adjusted(1, 1, -1, -1);
  ui::FillSolidRect(dc, box, m_clr);
}

void FXinZhuang::SetColor(COLORREF color, bool selected) {
  m_clr = color;
  m_bSelected = selected ? 1 : 0;
  update();
}

QRect FXinZhuang::ShapeBox(const QRect& r) const {
  // For a 20 x 20 control the shape is 10 x 10 at (5, 5) when idle and 12 x 12 at (4, 4) when
  // hovered or selected.
  const QRect box = (m_bHover || m_bSelected) ? r : r.adjusted(1, 1, -1, -1);
  return box.adjusted(4, 4, -4, -4);
}

void FXinZhuang::DrawSkin(QPainter& dc, const QRect& r) {
  const QRect box = ShapeBox(r);
  if (m_nShape != 1) {
    ui::FillSolidRect(dc, box, m_clr);
    return;
  }
  // The painter belongs to the caller, so its pen, brush and render hint are put back afterwards.
  dc.save();
  dc.setRenderHint(QPainter::Antialiasing, true);
  dc.setPen(QPen(ui::ColorFromRef(m_clr), 1));
  dc.setBrush(ui::ColorFromRef(m_clr));
  // GDI's Ellipse fills the box less its right and bottom edges.
  dc.drawEllipse(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5));
  dc.restore();
}

}  // namespace controls
