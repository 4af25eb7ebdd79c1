/*
 * Draws radio buttons and check boxes from their state images and places the caption. Both
 * DrawSkin methods first call DrawStateImage, which picks an image from the hover, checked and
 * disabled flags, paints it and returns its box; the text is then placed from that box. The size
 * of the normal image sets the box in every state, so it also decides where the text goes.
 */
#include "controls/FRadioButton.h"

#include "controls/QtRect.h"
#include "controls/SkinImage.h"
#include "controls/core/Geometry.h"
#include "controls/core/SkinState.h"
#include "ui/gdi.h"

namespace controls {

FRadioButton::FRadioButton(QWidget* parent, int id) : FButtonBase(parent, id) {
  m_bRadioMode = TRUE;
}
FRadioButton::~FRadioButton() = default;

// The base constructor has already set m_bRadioMode to TRUE, so the flag can only be turned off
// here, after it has run.
FCheckBox::FCheckBox(QWidget* parent, int id) : FRadioButton(parent, id) { m_bRadioMode = FALSE; }
FCheckBox::~FCheckBox() = default;

FRadioButton_WithTextAlign::~FRadioButton_WithTextAlign() = default;

void FRadioButton::SetImages(std::u16string normal, std::u16string checked, std::u16string hover,
                             std::u16string hoverChecked, std::u16string disabled) {
  LoadImages(normal, checked, hover, hoverChecked, disabled);
}

void FRadioButton::LoadImages(const std::u16string& normal, const std::u16string& checked,
                              const std::u16string& hover, const std::u16string& hoverChecked,
                              const std::u16string& disabled) {
  ReleaseImages();
  m_imgNormal = LoadSkinImage(normal);
  m_imgChecked = LoadSkinImage(checked);
  m_imgHover = LoadSkinImage(hover);
  m_imgHoverChecked = LoadSkinImage(hoverChecked);
  m_imgDisabled = LoadSkinImage(disabled);
  update();
}

void FRadioButton::ReleaseImages() {
  m_imgNormal = m_imgChecked = m_imgHover = m_imgHoverChecked = m_imgDisabled = QImage();
}

QRect FRadioButton::DrawStateImage(QPainter& dc, const QRect& r) {
  // The box takes the normal image's size whichever state is drawn, so a state image of another
  // size is stretched to it and the caption does not jump between states. A null normal image
  // gives an empty box, and then no state image is painted.
  const QRect box = ToQRect(RadioImageBox(ToRECT(r), m_imgNormal.width(), m_imgNormal.height()));
  const QImage* img = &m_imgNormal;
  switch (RadioButtonImage(m_bHover, m_bChecked, m_bDisabled)) {
    case RadioImage::Checked: img = &m_imgChecked; break;
    case RadioImage::Hover: img = &m_imgHover; break;
    case RadioImage::HoverChecked: img = &m_imgHoverChecked; break;
    case RadioImage::Disabled: img = &m_imgDisabled; break;
    case RadioImage::Normal: break;
  }
  if (!img->isNull() && !box.isEmpty()) {
    dc.save();
    dc.setRenderHint(QPainter::SmoothPixmapTransform, true);
    dc.drawImage(box, *img, img->rect());
    dc.restore();
  }
  // Returned even when nothing was painted, because the callers still place the caption from it.
  return box;
}

QRect FRadioButton::TextBox() const {
  const RECT r = ToRECT(rect());
  // Repeats the box arithmetic of DrawStateImage without painting, so the two must change
  // together. In a 100 x 20 control with a 16 x 16 normal image, the image ends at x = 16 and the
  // text box runs from 20 to 100.
  return ToQRect(RadioTextBox(r, RadioImageBox(r, m_imgNormal.width(), m_imgNormal.height())));
}

void FRadioButton::DrawSkin(QPainter& dc, const QRect& r) {
  const QRect box = DrawStateImage(dc, r);
  const std::u16string& text = GetWindowText();
  if (text.empty()) return;
  dc.save();
  dc.setFont(font());
  dc.setPen(ui::ColorFromRef(0xFFFFFF));
  ui::DrawText(dc, text, ToQRect(RadioTextBox(ToRECT(r), ToRECT(box))),
               DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER);
  dc.restore();
}

void FRadioButton_WithTextAlign::DrawSkin(QPainter& dc, const QRect& r) {
  const QRect box = DrawStateImage(dc, r);
  // adjusted() adds its arguments to the edges, hence the minus signs on the right and bottom. A
  // box 40 wide with a left margin of 5 and a right margin of 3 leaves a caption 32 wide.
  const QRect caption = box.adjusted(m_nLeftMargin, m_nTopMargin, -m_nRightMargin, -m_nBottomMargin);
  DrawCaption(dc, caption);
}

}  // namespace controls
