// FButton: a push button drawn from four state images (normal, hover, down,
// disabled) with an optional caption; FButton_WithCheckState stays down
// while checked.
#pragma once

#include <QImage>
#include <string>

#include "controls/FButtonBase.h"

namespace controls {

class FButton : public FButtonBase {
 public:
  using FButtonBase::FButtonBase;
  ~FButton() override;

  void SetImages(std::u16string normal, std::u16string hover, std::u16string down,
                 std::u16string disabled);
  void DrawSkin(QPainter& dc, const QRect& r) override;

  const QImage& NormalImage() const { return m_imgNormal; }
  // Where the caption goes: over the image as it is fitted.
  QRect CaptionBox() const;

 protected:
  void LoadImages(const std::u16string& normal, const std::u16string& hover,
                  const std::u16string& down, const std::u16string& disabled);
  void ReleaseImages();
  // Draws `image` into the box the fit mode gives, then the caption.
  void DrawImageAndCaption(QPainter& dc, const QRect& r, const QImage& image);
  const QImage& Image(int which) const;

  QImage m_imgNormal, m_imgHover, m_imgDown, m_imgDisabled;
};

class FButton_WithCheckState : public FButton {
 public:
  using FButton::FButton;
  ~FButton_WithCheckState() override;
  void DrawSkin(QPainter& dc, const QRect& r) override;
};

}  // namespace controls
