/*
 * Draws what the skinned controls share: the dialog background under a control, and skin images
 * cut or scaled to a rectangle. The background comes from the buffer given to SetParentMemDC, and
 * until then DrawParentBackground does nothing. The nine-grid and frame drawers turn sizes into a
 * list of pieces for DrawBlits, while the fitted ones draw the whole image in one call.
 */
#include "controls/FCommonAPI.h"

#include "controls/QtRect.h"
#include "controls/SkinImage.h"
#include "controls/core/Geometry.h"

namespace controls {
namespace {

void DrawBlits(QPainter& dc, const QImage& image, const std::vector<Blit>& pieces) {
  for (const Blit& b : pieces) {
    // A piece without area is skipped because Qt reads an empty source size as the rest of the
    // image.
    if (b.sw <= 0 || b.sh <= 0 || b.dw <= 0 || b.dh <= 0) continue;
    dc.drawImage(QRect(b.dx, b.dy, b.dw, b.dh), image, QRect(b.sx, b.sy, b.sw, b.sh));
  }
}

}  // namespace

FCommonAPI::~FCommonAPI() {
  m_pParentMemDC = nullptr;
  m_bHasParentMemDC = FALSE;
}

void FCommonAPI::SetParentMemDC(FMemDC* parentMemDC) {
  m_pParentMemDC = parentMemDC;
  m_bHasParentMemDC = TRUE;
}

void FCommonAPI::DrawParentBackground(const QWidget* control, QPainter& dest) const {
  if (!control || !m_bHasParentMemDC || !m_pParentMemDC) return;
  const QImage& bg = m_pParentMemDC->Surface();
  if (bg.isNull()) return;
  // The buffer is in the client coordinates of the window it was made for;
  // that is the control's parent unless the buffer says otherwise.
  const QWidget* owner = m_pParentMemDC->Window();
  // mapTo needs an ancestor of the control, so a window that is not one gives way to the direct
  // parent.
  if (!owner || !owner->isAncestorOf(control)) owner = control->parentWidget();
  if (!owner) return;
  const QPoint at = control->mapTo(owner, QPoint(0, 0));
  // With the buffer starting at (5, 5) and the control at (10, 20) in the owner, the copy starts
  // at buffer pixel (5, 15).
  const QRect src(at - m_pParentMemDC->Rect().topLeft(), control->size());
  const QPainter::CompositionMode mode = dest.compositionMode();
  // Source mode replaces the destination pixels, alpha included, instead of blending over them.
  dest.setCompositionMode(QPainter::CompositionMode_Source);
  dest.drawImage(QPoint(0, 0), bg, src);
  dest.setCompositionMode(mode);
}

BOOL FCommonAPI::TrackMouseLeave(const QWidget* window) { return window ? TRUE : FALSE; }

void FCommonAPI::CenterRect(const QRect& source, int w, int h, QRect* out) {
  // The qualifier reaches the free function; the bare name would find this member.
  if (out) *out = ToQRect(controls::CenterRect(ToRECT(source), w, h));
}

double FCommonAPI::FitRect(int left, int top, int right, int bottom, int w, int h, QRect* out) {
  RECT r{};
  const double s = controls::FitRect(left, top, right, bottom, w, h, &r);
  if (out) *out = ToQRect(r);
  return s;
}

void FCommonAPI::DrawImage9Grid(QPainter& dc, const QImage& image, const QRect& rect, int left,
                                int top, int right, int bottom, bool drawCentre) {
  if (image.isNull()) return;
  DrawBlits(dc, image,
            NineGridPieces(image.width(), image.height(), rect.width(), rect.height(), left, top,
                           right, bottom, drawCentre));
}

void FCommonAPI::DrawImageFrame(QPainter& dc, const QImage& image, const QRect& rect,
                                bool drawCentre) {
  if (image.isNull()) return;
  DrawBlits(dc, image, FramePieces(image.width(), image.height(), ToRECT(rect), drawCentre));
}

void FCommonAPI::DrawImageFit(QPainter& dc, const QImage& image, const QRect& rect, bool forceFit) {
  if (image.isNull()) return;
  const QRect dst = ToQRect(FitImageRect(ToRECT(rect), image.width(), image.height(), forceFit));
  if (dst.isEmpty()) return;
  // Saved so that the smoothing hint does not stay on in the caller's painter.
  dc.save();
  dc.setRenderHint(QPainter::SmoothPixmapTransform, true);
  dc.drawImage(dst, image, image.rect());
  dc.restore();
}

void FCommonAPI::DrawImageFileFit(QPainter& dc, std::u16string path, const QRect& rect,
                                  bool forceFit) {
  DrawImageFit(dc, LoadSkinImage(path), rect, forceFit);
}

}  // namespace controls

