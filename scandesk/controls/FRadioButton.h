// Radio buttons and check boxes drawn from five state images (normal,
// checked, hover, hover while checked, disabled): FRadioButton (a click only
// checks), FCheckBox (a click flips) and FRadioButton_WithTextAlign (the
// caption on the image, inside four margins).
#pragma once

#include <QImage>
#include <string>

#include "controls/FButtonBase.h"

namespace controls {

class FRadioButton : public FButtonBase {
 public:
  explicit FRadioButton(QWidget* parent = nullptr, int id = 0);
  ~FRadioButton() override;

  void SetImages(std::u16string normal, std::u16string checked, std::u16string hover,
                 std::u16string hoverChecked, std::u16string disabled);
  void DrawSkin(QPainter& dc, const QRect& r) override;
  // Where the window text goes: right of the state image.
  QRect TextBox() const;

 protected:
  void LoadImages(const std::u16string& normal, const std::u16string& checked,
                  const std::u16string& hover, const std::u16string& hoverChecked,
                  const std::u16string& disabled);
  void ReleaseImages();
  // Draws the state image at the left, vertically centred; returns its box.
  QRect DrawStateImage(QPainter& dc, const QRect& r);

  QImage m_imgNormal, m_imgChecked, m_imgHover, m_imgHoverChecked, m_imgDisabled;
};

class FCheckBox : public FRadioButton {
 public:
  explicit FCheckBox(QWidget* parent = nullptr, int id = 0);
  ~FCheckBox() override;
};

class FRadioButton_WithTextAlign : public FRadioButton {
 public:
  using FRadioButton::FRadioButton;
  ~FRadioButton_WithTextAlign() override;
  void DrawSkin(QPainter& dc, const QRect& r) override;

  // Caption margins inside the image box; negative values reach outward.
  int m_nLeftMargin = 0;
  int m_nTopMargin = 0;
  int m_nRightMargin = 0;
  int m_nBottomMargin = 0;
};

}  // namespace controls
