/*
 * Loads and drops a set of four state images that the drawing code reads directly from the public
 * members.
 */
#include "controls/FBitmap_4State.h"

#include "controls/SkinImage.h"

namespace controls {

FBitmap_4State::~FBitmap_4State() = default;

void FBitmap_4State::LoadImages(std::u16string normal, std::u16string hover, std::u16string down,
                                std::u16string disabled) {
  ReleaseImages();
  m_imgNormal = LoadSkinImage(normal);
  m_imgHover = LoadSkinImage(hover);
  m_imgDown = LoadSkinImage(down);
  m_imgDisabled = LoadSkinImage(disabled);
}

void FBitmap_4State::ReleaseImages() {
  // Assigning a null QImage gives up only this object's share of the pixels; copies held elsewhere
  // stay valid.
  m_imgNormal = m_imgHover = m_imgDown = m_imgDisabled = QImage();
}

}  // namespace controls
