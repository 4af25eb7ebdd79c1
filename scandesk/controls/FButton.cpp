/*
 * Draws a button by choosing one of four images from the state flags kept by the base class,
 * fitting it into the control and putting the caption over the same box. The two DrawSkin versions
 * differ only in how they choose the image and share DrawImageAndCaption for the rest.
 */
#include "controls/FButton.h"

#include "controls/QtRect.h"
#include "controls/SkinImage.h"
#include "controls/core/Geometry.h"
#include "controls/core/SkinState.h"

namespace controls {

FButton::~FButton() = default;
FButton_WithCheckState::~FButton_WithCheckState() = default;

void FButton::SetImages(std::u16string normal, std::u16string hover, std::u16string down,
                        std::u16string disabled) {
  LoadImages(normal, hover, down, disabled);
}

void FButton::LoadImages(const std::u16string& normal, const std::u16string& hover,
                         const std::u16string& down, const std::u16string& disabled) {
  ReleaseImages();
  m_imgNormal = LoadSkinImage(normal);
  m_imgHover = LoadSkinImage(hover);
  m_imgDown = LoadSkinImage(down);
  m_imgDisabled = LoadSkinImage(disabled);
  update();
}

void FButton::ReleaseImages() {
  m_imgNormal = m_imgHover = m_imgDown = m_imgDisabled = QImage();
}

// Takes a ButtonImage value as an int; Normal and values without a case of their own give the
// normal image.
const QImage& FButton::Image(int which) const {
  switch (static_cast<ButtonImage>(which)) {
    case ButtonImage::Hover: return m_imgHover;
    case ButtonImage::Down: return m_imgDown;
    case ButtonImage::Disabled: return m_imgDisabled;
    case ButtonImage::Normal: break;
  }
  return m_imgNormal;
}

QRect FButton::CaptionBox() const {
  // Measured from the normal image whatever the current state, so it matches the drawn caption box
  // as long as the shown image has the same size.
  return ToQRect(ButtonImageBox(ToRECT(rect()), m_imgNormal.width(), m_imgNormal.height(), m_nFitMode));
}

void FButton::DrawImageAndCaption(QPainter& dc, const QRect& r, const QImage& image) {
  const QRect box = ToQRect(ButtonImageBox(ToRECT(r), image.width(), image.height(), m_nFitMode));
  // A missing image skips only the picture: the caption is still drawn, in the box worked out for
  // a 0 by 0 image.
  if (!image.isNull() && !box.isEmpty()) {
    // Save and restore keep the smoothing hint from carrying over to the caption and later
    // drawing.
    dc.save();
    dc.setRenderHint(QPainter::SmoothPixmapTransform, true);
    dc.drawImage(box, image, image.rect());
    dc.restore();
  }
  DrawCaption(dc, box);
}

void FButton::DrawSkin(QPainter& dc, const QRect& r) {
  // The base class flips m_bChecked on presses for this button too, but it has no part in the
  // choice here.
  const ButtonImage which = PushButtonImage(m_bPressed, m_bHover, m_bDisabled);
  DrawImageAndCaption(dc, r, Image(static_cast<int>(which)));
}

void FButton_WithCheckState::DrawSkin(QPainter& dc, const QRect& r) {
  const ButtonImage which = CheckStateButtonImage(m_bPressed, m_bHover, m_bDisabled, m_bChecked);
  DrawImageAndCaption(dc, r, Image(static_cast<int>(which)));
}

}  // namespace controls
