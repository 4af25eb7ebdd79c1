// FPictureCtrl: a control that shows one picture (logos, split lines, icons).
#pragma once

#include <QImage>
#include <string>

#include "controls/FButtonBase.h"

namespace controls {

class FPictureCtrl : public FButtonBase {
 public:
  using FButtonBase::FButtonBase;
  ~FPictureCtrl() override;

  void SetImage(std::u16string path);
  const QImage& Picture() const { return m_imgPicture; }
  void DrawSkin(QPainter& dc, const QRect& r) override;

 private:
  QImage m_imgPicture;
};

}  // namespace controls
