// CDlg_ImgPreview: the passes that rewrite a page's two Processed halves in
// place (colour mode, rotate and flip, margins, saturation/contrast/
// sharpen). Every half is rewritten in one step with its resolution stamp,
// so a failed pass leaves the half as it was.
#include <QImageReader>
#include <filesystem>
#include <opencv2/imgproc.hpp>

#include "dialogbase/MainUiTexts.h"
#include "dialogbase/UiMode.h"
#include "book/CDlg_FileList.h"
#include "book/CDlg_ImgPreview.h"
#include "book/PageFiles.h"
#include "book/PreviewNotices.h"
#include "config/CAppData.h"
#include "dialogbase/DialogSkin.h"
#include "dialogbase/ShowMessage.h"
#include "imaging/core/ColorModeFilter.h"
#include "imaging/core/RotateFlip.h"
#include "pageview/passes/ImageFile.h"
#include "pageview/passes/PageViewPasses.h"
#include "roles/PreviewHost.h"
#include "win/messagebox.h"
#include "win/paths.h"
#include "win/strings.h"

namespace {

using win::U8;
using win::Exists;

std::u16string FolderOf(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
}

struct PageHalves {
  std::u16string processed[2];  // left, right
  std::u16string source[2];
};

PageHalves HalvesOf(PreviewHost* host, const PageRecord* page) {
  PageHalves h;
  if (!host || !page) return h;
  for (int side = 0; side < 2; ++side) {
    h.processed[side] = host->GetPagePath(page, false, side == 0);
    h.source[side] = host->GetSplitSourcePath(page, side == 0);
  }
  return h;
}

// A processed half whose picture size is not its Source half's holds saved
// edits (a crop, a quarter turn, cut margins) that a remake from the Source
// drops. Only the file headers are read.
bool HoldsSavedEdits(const PageHalves& h) {
  auto sizeOf = [](const std::u16string& path) {
    return Exists(path) ? QImageReader(QString::fromStdString(U8(path))).size() : QSize();
  };
  for (int side = 0; side < 2; ++side) {
    const QSize processed = sizeOf(h.processed[side]), source = sizeOf(h.source[side]);
    if (processed.isValid() && source.isValid() && processed != source) return true;
  }
  return false;
}

std::u16string SourceOf(PreviewHost* host, const PageRecord* page) {
  return host && page ? host->GetPagePath(page, true, false) : std::u16string();
}

}  // namespace

// --- Colour mode ---------------------------------------------------------------------------------

namespace {

// Remakes the page's Processed halves from its Source halves in the colour
// mode: each half is made in a work file beside it and only renamed over it
// when both are ready, so a missing Source half or a failed pass changes no
// file. Edits made to the Processed halves are replaced by the new halves,
// as they are made from the Source halves. The right half counts only for
// a page split into two; a single page's right half is left alone.
int RemakeHalvesInColorMode(PreviewHost* host, const PageRecord* page, int code, int threshold,
                            std::u16string* failed,
                            const std::function<int(const std::u16string&, int, int)>& colorPass) {
  const PageHalves h = HalvesOf(host, page);
  std::u16string work[2];
  auto cleanup = [&work] {
    for (const std::u16string& w : work)
      if (!w.empty()) CDlg_FileList::DeleteFileIfExists(w);
  };
  for (int side = 0; side < 2; ++side) {
    const bool required = side == 0 || page->ScanPaperType == 0;
    if (!Exists(h.source[side])) {
      if (!required) continue;
      *failed = h.source[side];
      cleanup();
      return -1;
    }
    const std::u16string folder = FolderOf(h.processed[side]);
    work[side] = folder + u"~colour-" + h.processed[side].substr(folder.size());
    if (!pagefiles::CopyFileOver(U8(h.source[side]), U8(work[side])) ||
        colorPass(work[side], code, threshold) != 0) {
      *failed = h.processed[side];
      cleanup();
      return -1;
    }
  }
  for (int side = 0; side < 2; ++side) {
    if (work[side].empty()) continue;
    std::error_code ec;
    std::filesystem::rename(U8(work[side]), U8(h.processed[side]), ec);
    if (ec) {
      *failed = h.processed[side];
      cleanup();
      return -1;
    }
    work[side].clear();
  }
  return 0;
}

int ColorPassOnFile(const std::u16string& path, int code, int threshold) {
  if (code == 1) return 0;
  imaging::ColorModeFilter filter;
  if (code == 3) filter.MakeOddFilterSize(threshold);
  return filter.ApplyColorModeToFile(U8(path), code);
}

}  // namespace

int CDlg_ImgPreview::ChangePageColorMode(PageRecord* page, int colorCode) {
  if (!page) return -1;
  if (page->ColorMode == colorCode) return 0;
  PreviewHost* main = m_host;
  if (!main) return -1;
  const int threshold = pagefiles::FlattenThreshold(main->Settings().Threshold_FlatToBlackWhite);
  std::shared_ptr<std::mutex> lock = PageLock(SourceOf(m_host, page));
  std::lock_guard guard(*lock);
  std::u16string failed;
  if (RemakeHalvesInColorMode(main, page, colorCode, threshold, &failed, ColorPassOnFile) != 0) return -1;
  page->ColorMode = colorCode;
  const PageHalves h = HalvesOf(m_host, page);
  for (const std::u16string& half : h.processed) SaveThumbnailIn(FolderOf(half), half, colorCode, ListToTell());
  return 0;
}

bool CDlg_ImgPreview::ConfirmColorModeRebuild(const PageRecord* page) {
  if (!page || !HoldsSavedEdits(HalvesOf(m_host, page))) return true;
  const UiTextTable& t = MainUiTexts();
  return dialogs::ShowMessage(this, t[UiTextId::MessageBox_Warning], t[UiTextId::MessageBox_ColorModeDiscardsEdits],
                              true, false) == IDOK;
}

int CDlg_ImgPreview::ChangeCurrentPageColorMode(int colorCode) {
  PreviewHost* main = m_host;
  PageRecord* page = main ? main->GetCurrentPage() : nullptr;
  if (!page) return -1;
  if (page->ColorMode == colorCode) return 0;
  const int threshold = pagefiles::FlattenThreshold(main->Settings().Threshold_FlatToBlackWhite);
  const PageHalves h = HalvesOf(m_host, page);
  SetLeftImage(u"");
  SetRightImage(u"");
  std::u16string failed;
  int result;
  {
    std::shared_ptr<std::mutex> lock = PageLock(SourceOf(m_host, page));
    std::lock_guard guard(*lock);
    result = RemakeHalvesInColorMode(m_host, page, colorCode, threshold, &failed, ColorPassOnFile);
    if (result == 0)
      for (const std::u16string& half : h.processed) SaveThumbnailIn(FolderOf(half), half, colorCode, ListToTell());
  }
  SetLeftImage(h.processed[0]);
  SetRightImage(h.processed[1]);
  if (result != 0) Tell(previewnotice::ColorModeNotChanged(MainLanguageMode(), failed));
  OnGuiThread([this] {
    PreviewHost* main = m_host;
    if (!main) return;
    main->RedrawList();
    if (main->GetUiMode() == uimode::kBrowsing && m_dlgAssist.m_bToolActive) main->ApplySaturationToPreview();
  });
  return result;
}

// --- Rotate and flip, margins, levels ---------------------------------------------------------------

void CDlg_ImgPreview::ApplyFilterToPage(PageRecord* page, int filter) {
  if (!page) return;
  const PageHalves h = HalvesOf(m_host, page);
  std::shared_ptr<std::mutex> lock = PageLock(SourceOf(m_host, page));
  std::lock_guard guard(*lock);
  for (const std::u16string& half : h.processed) {
    const std::string path = U8(half);
    switch (filter) {
      case 1: imaging::RotateImageFile90(path); break;
      case 2: imaging::RotateImageFile270(path); break;
      case 3: imaging::FlipImageFileVertical(path); break;
      case 4: imaging::FlipImageFileHorizontal(path); break;
      case 5: imaging::RotateImageFile180(path); break;
      default: break;
    }
  }
  for (const std::u16string& half : h.processed) SaveThumbnailIn(FolderOf(half), half, page->ColorMode, ListToTell());
}

int CDlg_ImgPreview::CropImageFileMargins(const std::string& path, int kind, int left, int right, int top,
                                          int bottom) {
  if (left < 0 || right < 0 || top < 0 || bottom < 0) return -1;
  const pageview::LoadedImage in = pageview::LoadImageFile(path);
  if (in.image.empty()) return -1;
  const int w = in.image.cols - left - right;
  const int h = in.image.rows - top - bottom;
  if (w <= 0 || h <= 0) return -1;
  const cv::Rect region(left, top, w, h);
  cv::Mat out;
  if (kind == 2) {
    out = in.image(region).clone();
  } else if (kind == 1) {
    out = cv::Mat(in.image.size(), in.image.type(), cv::Scalar(255, 255, 255, 0));
    in.image(region).copyTo(out(region));
  } else {
    return -1;
  }
  return pageview::SaveImageFile(path, out, in.resolution) ? 0 : -1;
}

void CDlg_ImgPreview::CropPageMargins(PageRecord* page, int kind, int left, int right, int top, int bottom) {
  if (!page) return;
  const PageHalves h = HalvesOf(m_host, page);
  std::shared_ptr<std::mutex> lock = PageLock(SourceOf(m_host, page));
  std::lock_guard guard(*lock);
  for (const std::u16string& half : h.processed)
    if (CropImageFileMargins(U8(half), kind, left, right, top, bottom) == 0)
      SaveThumbnailIn(FolderOf(half), half, page->ColorMode, ListToTell());
}

void CDlg_ImgPreview::ApplySaturationContrastSharpenToPage(PageRecord* page, int saturation, int contrast,
                                                           int sharpen) {
  if (!page) return;
  const PageHalves h = HalvesOf(m_host, page);
  std::shared_ptr<std::mutex> lock = PageLock(SourceOf(m_host, page));
  std::lock_guard guard(*lock);
  for (const std::u16string& half : h.processed) {
    pageview::LoadedImage image = pageview::LoadImageFile(U8(half));
    if (image.image.empty()) continue;
    if (PageView_SaturaionContrastSharpen2(image.image, saturation, contrast, sharpen) != 0) continue;
    pageview::SaveImageFile(U8(half), image.image, image.resolution);
  }
  for (const std::u16string& half : h.processed) SaveThumbnailIn(FolderOf(half), half, page->ColorMode, ListToTell());
}

void CDlg_ImgPreview::PreparePageSplitPaths(PageRecord* page) {
  // The job that calls it only needs the two paths worked out.
  [[maybe_unused]] const PageHalves h = HalvesOf(m_host, page);
}
