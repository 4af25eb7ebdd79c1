/*
 * Hands each flatten, colour, filter, crop and thumbnail request to the preview, with the
 * arguments in the order they came and the preview's own result returned. The reference to the
 * preview is the only state here, so nothing is checked, cached or retried on the way. A call may
 * only come once the preview has been constructed and while it still exists, although binding the
 * reference needs neither.
 */
#include "book/PagePassActions.h"

#include <utility>

#include "book/CDlg_ImgPreview.h"

int PagePassActions::AutoFlatCurrentPage(BYTE a, BYTE b, BYTE c, BYTE d, BYTE e) {
  return preview_.AutoFlatCurrentPage(a, b, c, d, e);
}
void PagePassActions::SetFlattenEndHandler(std::function<void(const FlattenEnd&)> handler) {
  // The handler arrived by value, so moving it on spares a second copy of whatever it captured.
  preview_.SetFlattenEndHandler(std::move(handler));
}
int PagePassActions::StartedFlattens() const { return preview_.StartedFlattens(); }

int PagePassActions::FlattenPageLogged(const std::u16string& source, const std::u16string& left,
                                       const std::u16string& right, int format, BYTE a, BYTE b, BYTE c, BYTE d,
                                       BYTE e) {
  return preview_.FlattenPageLogged(source, left, right, format, a, b, c, d, e);
}
int PagePassActions::ReflattenCurrentPage(BYTE a, BYTE b, BYTE c) { return preview_.ReflattenCurrentPage(a, b, c); }
int PagePassActions::FlattenPreviewFiles(const std::u16string& source, const std::u16string& left,
                                         const std::u16string& right, BYTE p16, int p20, BYTE p24, BYTE p28,
                                         BYTE p32, BYTE p36) {
  // p20 is the one int among the BYTEs. The compiler may accept a swapped order silently, and a
  // value such as 300 in a BYTE place would arrive as 44.
  return preview_.FlattenPreviewFiles(source, left, right, p16, p20, p24, p28, p32, p36);
}
int PagePassActions::AutoCurveDots(BYTE spread) { return preview_.AutoCurveDots(spread); }

int PagePassActions::ChangeCurrentPageColorMode(int colorCode) {
  return preview_.ChangeCurrentPageColorMode(colorCode);
}
int PagePassActions::ChangePageColorMode(PageRecord* page, int colorCode) {
  return preview_.ChangePageColorMode(page, colorCode);
}
void PagePassActions::ApplyFilterToPage(PageRecord* page, int filter) { preview_.ApplyFilterToPage(page, filter); }
void PagePassActions::CropPageMargins(PageRecord* page, int kind, int left, int right, int top, int bottom) {
  preview_.CropPageMargins(page, kind, left, right, top, bottom);
}
void PagePassActions::ApplySaturationContrastSharpenToPage(PageRecord* page, int saturation, int contrast,
                                                           int sharpen) {
  preview_.ApplySaturationContrastSharpenToPage(page, saturation, contrast, sharpen);
}
void PagePassActions::PreparePageSplitPaths(PageRecord* page) { preview_.PreparePageSplitPaths(page); }
// The const covers the reference, not the preview behind it, so this would compile even if the
// preview's method were not const.
int PagePassActions::ApplyColorPass(const std::u16string& left, const std::u16string& right, int colorCode) const {
  return preview_.ApplyColorPass(left, right, colorCode);
}
bool PagePassActions::SaveThumbnail(const std::u16string& imagePath, int colorCode) {
  return preview_.SaveThumbnail(imagePath, colorCode);
}
