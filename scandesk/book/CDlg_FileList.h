// The page list panel (dialog 132) at the right of the main window: the
// pages of the selected book as thumbnails, with import and export. No book
// is bound to it yet, so it holds no pages.
#pragma once

#include <QImage>
#include <string>

#include "app/ChildPanel.h"

struct PageRecord;

class CDlg_FileList : public ChildPanel {
 public:
  static constexpr int IDD = 132;
  CDlg_FileList();
  ~CDlg_FileList() override;

  int GetPageCount() const { return 0; }
  // The current page, or null.
  PageRecord* GetCurrentPage() const { return nullptr; }
  // Shows the page in the preview.
  void ShowPage(PageRecord* page) {}
  void ShowPreviousPage() {}
  void ShowNextPage() {}
  void ShowImportSettingsButton(bool show) {}
  void ShowExportButtons(bool show) {}
  void UpdateExportButtons() {}
  void ShowImportExportButtons(bool show) {}
  void RefreshTooltips() {}
  void SaveEditedSourceImage(const QImage& image) {}
  void SaveEditedSplitImage(const QImage& image, bool left) {}
  void ImportFiles() {}

  // The thumbnail list's caption prefix and the position of a page in it
  // (-1 when not listed), for the correction-mode title.
  const std::u16string& GetCaptionPrefix() const { return m_strCaptionPrefix; }
  int GetPageIndex(const PageRecord* page) const { return -1; }

 private:
  std::u16string m_strCaptionPrefix;
};
