// FCommonAPI: the drawing mixin of every skinned control. It links a control
// to its dialog's background buffer and copies the piece under the control,
// and it draws skin images as nine-grids, one-pixel frames or fitted
// pictures.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QWidget>
#include <string>

#include "controls/FMemDC.h"
#include "win/types.h"

namespace controls {

class FCommonAPI {
 public:
  FCommonAPI() = default;
  virtual ~FCommonAPI();

  void SetParentMemDC(FMemDC* parentMemDC);
  FMemDC* ParentMemDC() const { return m_pParentMemDC; }

  // Copies the part of the parent background under `control` into `dest`
  // at (0, 0). Nothing without a control or a parent background.
  void DrawParentBackground(const QWidget* control, QPainter& dest) const;

  // Leave notifications come with every pointer that leaves a widget; this
  // only says whether tracking is armed.
  static BOOL TrackMouseLeave(const QWidget* window);

  static void CenterRect(const QRect& source, int w, int h, QRect* out);
  static double FitRect(int left, int top, int right, int bottom, int w, int h, QRect* out);

  // Nine-grid from the painter's origin over rect's width and height.
  static void DrawImage9Grid(QPainter& dc, const QImage& image, const QRect& rect, int left,
                             int top, int right, int bottom, bool drawCentre);
  // One-pixel frame at rect's position.
  static void DrawImageFrame(QPainter& dc, const QImage& image, const QRect& rect,
                             bool drawCentre);
  // The whole image into rect: fitted, or a smaller image at its natural size.
  static void DrawImageFit(QPainter& dc, const QImage& image, const QRect& rect, bool forceFit);
  static void DrawImageFileFit(QPainter& dc, std::u16string path, const QRect& rect,
                               bool forceFit);

 protected:
  BOOL m_bHasParentMemDC = FALSE;
  FMemDC* m_pParentMemDC = nullptr;  // not owned; the dialog outlives its controls
};

}  // namespace controls
