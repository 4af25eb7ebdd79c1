// The page preview's work on a page's files as the intake and the busy
// dialog's jobs ask for it, on the GUI thread or a worker, in three groups:
// the current page's flatten and the news of its end (the intake and the
// jobs), the other flattens and the curve dots, and the passes on a page's
// files (the jobs). The hosts' roles take the groups their callers use; the
// preview panel implements them all (PagePasses), and the hosts pass them on
// (book/PagePassActions.h).
#pragma once

#include <functional>
#include <string>

#include "win/types.h"

struct PageRecord;

// The end of a flatten worker, delivered on the GUI thread.
struct FlattenEnd {
  int result = 0;                 // 0, -1 (the library failed, fallback files written), -2 (a copy failed)
  std::u16string bookCreateTime;  // the book the page belongs to
  std::u16string source;          // the page's Source file
};

// Flatten return codes: 0 success (or a worker started), -1 nothing to do or
// the library failed, -2 a file copy failed, -3 no worker started, -4 a path
// that cannot be used.
class CurrentPageFlatten {
 public:
  virtual ~CurrentPageFlatten() = default;

  virtual int AutoFlatCurrentPage(BYTE a, BYTE b, BYTE c, BYTE d, BYTE e) = 0;
  // Called on the GUI thread when a flatten worker ends.
  virtual void SetFlattenEndHandler(std::function<void(const FlattenEnd&)> handler) = 0;
  // Flatten workers started so far: a caller tells a flatten that goes on
  // in a worker from one that ended before AutoFlatCurrentPage returned.
  virtual int StartedFlattens() const = 0;
};

class PageFlattens {
 public:
  virtual ~PageFlattens() = default;

  virtual int FlattenPageLogged(const std::u16string& source, const std::u16string& left,
                                const std::u16string& right, int format, BYTE a, BYTE b, BYTE c, BYTE d,
                                BYTE e) = 0;
  virtual int ReflattenCurrentPage(BYTE a, BYTE b, BYTE c) = 0;
  virtual int FlattenPreviewFiles(const std::u16string& source, const std::u16string& left,
                                  const std::u16string& right, BYTE p16, int p20, BYTE p24, BYTE p28, BYTE p32,
                                  BYTE p36) = 0;
  virtual int AutoCurveDots(BYTE spread) = 0;
};

class PageFilePasses {
 public:
  virtual ~PageFilePasses() = default;

  // 0 when the page's files are in the new mode (also when they already
  // were), -1 when a half could not be made.
  virtual int ChangeCurrentPageColorMode(int colorCode) = 0;
  virtual int ChangePageColorMode(PageRecord* page, int colorCode) = 0;
  virtual void ApplyFilterToPage(PageRecord* page, int filter) = 0;
  virtual void CropPageMargins(PageRecord* page, int kind, int left, int right, int top, int bottom) = 0;
  virtual void ApplySaturationContrastSharpenToPage(PageRecord* page, int saturation, int contrast,
                                                    int sharpen) = 0;
  virtual void PreparePageSplitPaths(PageRecord* page) = 0;
  // The colour pass on a page's two halves; 0 when every existing half
  // took it (code 1 changes nothing).
  virtual int ApplyColorPass(const std::u16string& left, const std::u16string& right, int colorCode) const = 0;
  virtual bool SaveThumbnail(const std::u16string& imagePath, int colorCode) = 0;
};

// All three, as the preview implements them.
class PagePasses : public virtual CurrentPageFlatten, public virtual PageFlattens, public virtual PageFilePasses {};
