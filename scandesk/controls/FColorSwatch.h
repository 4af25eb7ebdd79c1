// Colour swatches of the colour and shape pickers: FClr (a filled square)
// and FXinZhuang (a filled square or a circle). Both grow by one pixel on
// every side while hovered or selected.
#pragma once

#include "controls/FButtonBase.h"

namespace controls {

class FClr : public FButtonBase {
 public:
  using FButtonBase::FButtonBase;
  ~FClr() override;

  void SetColor(COLORREF color, bool selected);
  COLORREF GetColor() const { return m_clr; }
  void DrawSkin(QPainter& dc, const QRect& r) override;

 private:
  BYTE m_bSelected = 0;
  COLORREF m_clr = 255;
};

class FXinZhuang : public FButtonBase {
 public:
  using FButtonBase::FButtonBase;
  ~FXinZhuang() override;

  // 1: a circle; any other value a filled square. No repaint.
  void SetShape(int shape) { m_nShape = shape; }
  void SetColor(COLORREF color, bool selected);
  COLORREF GetColor() const { return m_clr; }
  void DrawSkin(QPainter& dc, const QRect& r) override;

  // The box the shape is drawn in for control rectangle r.
  QRect ShapeBox(const QRect& r) const;

 private:
  int m_nShape = 0;
  BYTE m_bSelected = 0;
  COLORREF m_clr = 255;
};

}  // namespace controls
