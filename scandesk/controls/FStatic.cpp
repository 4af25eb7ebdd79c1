/*
 * Paints the text of three kinds of label, which differ in how they choose the colour and the
 * layout flags. MakeFont stores the font description and gives the font built from it to the
 * widget; each DrawSkin picks it up again through font(). The painter's state is saved and
 * restored around each drawing.
 */
#include "controls/FStatic.h"

#include "ui/gdi.h"

namespace controls {

FLabelBase::~FLabelBase() = default;
FStatic::~FStatic() = default;
FStatic_ColorMode::~FStatic_ColorMode() = default;
FStatic_withStateColor::~FStatic_withStateColor() = default;

void FLabelBase::MakeFont(std::u16string face, int points, BOOL bold, BYTE italic, BYTE underline) {
  // The widget's own vertical DPI goes into the description, and the window font is built from
  // that same description, so OwnedFont() matches what is set here.
  m_font = ui::PointFont(std::move(face), points, bold ? FW_HEAVY : FW_NORMAL, italic != 0,
                         underline != 0, logicalDpiY());
  setFont(ui::CreateFont(*m_font));
  update();
}

void FStatic::SetFont(std::u16string face, float points, BOOL bold, BYTE italic, BYTE underline) {
  MakeFont(std::move(face), static_cast<int>(points), bold, italic, underline);
}

void FStatic::DrawSkin(QPainter& dc, const QRect& r) {
  dc.save();
  dc.setFont(font());
  dc.setPen(ui::ColorFromRef(m_clrText));
  // The caller's format is added to these flags and cannot remove them. Wrapped text starts at the
  // top, since DrawText centres vertically only with DT_SINGLELINE.
  const UINT lines = m_bSingleLine ? (DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER) : DT_WORDBREAK;
  ui::DrawText(dc, m_strText, r, lines | m_nFormat);
  dc.restore();
}

FStatic_ColorMode::FStatic_ColorMode(QWidget* parent, int id) : FLabelBase(parent, id) {
  m_bRadioMode = TRUE;
}

void FStatic_ColorMode::SetFont(std::u16string face, int points, BOOL bold, BYTE italic,
                                BYTE underline) {
  MakeFont(std::move(face), points, bold, italic, underline);
}

void FStatic_ColorMode::DrawSkin(QPainter& dc, const QRect& r) {
  dc.save();
  dc.setFont(font());
  dc.setPen(ui::ColorFromRef(ColorModeTextColor(m_colors, m_bHover, m_bChecked)));
  ui::DrawText(dc, m_strText, r, DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  // QRect::bottom() is the last row inside, hence the + 1. In a label 30 high starting at y = 0
  // the bar fills rows 27 to 29.
  if (m_bChecked)
    ui::FillSolidRect(dc, QRect(r.left(), r.bottom() + 1 - 3, r.width(), 3), m_colors.hoverChecked);
  dc.restore();
}

void FStatic_withStateColor::DrawSkin(QPainter& dc, const QRect& r) {
  dc.save();
  dc.setFont(font());
  // Only hovering counts here: the checked flag is not read and no bar is drawn.
  dc.setPen(ui::ColorFromRef(StateColorTextColor(m_colors, m_bHover)));
  ui::DrawText(dc, m_strText, r, DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  dc.restore();
}

}  // namespace controls
