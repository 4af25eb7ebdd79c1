// The preview's flattens and passes on a page's files as the hosts' roles
// offer them (roles/PagePasses.h): passed on to the preview a host holds,
// written once for the main window and the tests' hosts. A host inherits it
// beside its roles and names its preview.
#pragma once

#include <functional>
#include <string>

#include "roles/PagePasses.h"

class CDlg_ImgPreview;

class PagePassActions : public virtual CurrentPageFlatten, public virtual PageFlattens, public virtual PageFilePasses {
 public:
  // The preview is only named here: it may be made after this part.
  explicit PagePassActions(CDlg_ImgPreview& preview) : preview_(preview) {}

  int AutoFlatCurrentPage(BYTE a, BYTE b, BYTE c, BYTE d, BYTE e) override;
  void SetFlattenEndHandler(std::function<void(const FlattenEnd&)> handler) override;
  int StartedFlattens() const override;

  int FlattenPageLogged(const std::u16string& source, const std::u16string& left, const std::u16string& right,
                        int format, BYTE a, BYTE b, BYTE c, BYTE d, BYTE e) override;
  int ReflattenCurrentPage(BYTE a, BYTE b, BYTE c) override;
  int FlattenPreviewFiles(const std::u16string& source, const std::u16string& left, const std::u16string& right,
                          BYTE p16, int p20, BYTE p24, BYTE p28, BYTE p32, BYTE p36) override;
  int AutoCurveDots(BYTE spread) override;

  int ChangeCurrentPageColorMode(int colorCode) override;
  int ChangePageColorMode(PageRecord* page, int colorCode) override;
  void ApplyFilterToPage(PageRecord* page, int filter) override;
  void CropPageMargins(PageRecord* page, int kind, int left, int right, int top, int bottom) override;
  void ApplySaturationContrastSharpenToPage(PageRecord* page, int saturation, int contrast, int sharpen) override;
  void PreparePageSplitPaths(PageRecord* page) override;
  int ApplyColorPass(const std::u16string& left, const std::u16string& right, int colorCode) const override;
  bool SaveThumbnail(const std::u16string& imagePath, int colorCode) override;

 private:
  CDlg_ImgPreview& preview_;
};
