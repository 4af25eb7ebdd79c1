/*
 * Loads one picture through LoadSkinImage and paints it, smoothly scaled, into the box that
 * PictureBox derives from the control's rectangle, the image size and m_nFitMode.
 */
#include "controls/FPictureCtrl.h"

#include "controls/QtRect.h"
#include "controls/SkinImage.h"
#include "controls/core/Geometry.h"

namespace controls {

FPictureCtrl::~FPictureCtrl() = default;

void FPictureCtrl::SetImage(std::u16string path) {
  m_imgPicture = LoadSkinImage(path);
  update();
}

void FPictureCtrl::DrawSkin(QPainter& dc, const QRect& r) {
  // Until an image has loaded, the control leaves its background untouched.
  if (m_imgPicture.isNull()) return;
  const QRect box =
      ToQRect(PictureBox(ToRECT(r), m_imgPicture.width(), m_imgPicture.height(), m_nFitMode));
  dc.save();
  dc.setRenderHint(QPainter::Antialiasing, true);
  dc.setRenderHint(QPainter::SmoothPixmapTransform, true);
  dc.drawImage(box, m_imgPicture, m_imgPicture.rect());
  dc.restore();
}

}  // namespace controls
