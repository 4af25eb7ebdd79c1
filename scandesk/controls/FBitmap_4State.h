// FBitmap_4State: four state images (normal, hover, down, disabled) without
// a window, for buttons that a list draws inside its rows.
#pragma once

#include <QImage>
#include <string>

#include "controls/FCommonAPI.h"

namespace controls {

class FBitmap_4State : public FCommonAPI {
 public:
  FBitmap_4State() = default;
  ~FBitmap_4State() override;

  void LoadImages(std::u16string normal, std::u16string hover, std::u16string down,
                  std::u16string disabled);
  void ReleaseImages();

  QImage m_imgNormal, m_imgHover, m_imgDown, m_imgDisabled;
};

}  // namespace controls
