// The page list panel (dialog 132) at the right of the main window: the
// pages of the book selected in the tree as a thumbnail list, with check-all,
// delete-checked, import, export, view and page-order buttons around it. It
// turns a page into its file paths and hands them to the preview.
//
// The panel owns no page: the list is bound to the selected book's page
// array. The page it treats as current is held by id and resolved in the
// bound book when used, so a book change or a removed page never leaves it
// pointing at a freed record.
#pragma once

#include <QFont>
#include <QImage>
#include <string>
#include <vector>

#include "app/ChildPanel.h"
#include "controls/FButton.h"
#include "controls/FListBox.h"
#include "controls/FRadioButton.h"

class BookNode;
class MainWindow;
struct PageRecord;

class CDlg_FileList : public ChildPanel {
 public:
  static constexpr int IDD = 132;
  CDlg_FileList();
  ~CDlg_FileList() override;

  // --- Binding and pages ------------------------------------------------------
  // Binds the list to the node's pages and folder; null unbinds. The
  // current page is cleared either way.
  void SetBookNode(BookNode* node);
  BookNode* GetBookNode() const { return m_pBookNode; }
  PageRecord* SelectPageAt(int index);
  // The first listed page with its current flag set, or null.
  PageRecord* GetCurrentPage() const { return m_list.GetCurrentItem(); }
  // The page selection and navigation last made current, while it is still
  // a page of the bound book; else null.
  PageRecord* GetTrackedPage() const;
  int GetPageCount() const { return m_list.GetCount(); }
  std::u16string GetPagePath(const PageRecord* page, bool source, bool left) const;
  std::u16string GetThumbnailPath(const PageRecord* page, bool source, bool left) const;
  // Deletes the file when it exists; true when it is gone afterwards.
  static bool DeleteFileIfExists(const std::u16string& path);

  // Shows the page in the preview; null does nothing. Returns 0.
  int ShowPage(PageRecord* page);
  void ShowPreviousPage();
  void ShowNextPage();
  void RedrawList() { m_list.update(); }
  void EnsurePageVisible(const PageRecord* page) { m_list.EnsureItemVisible(page); }
  void SetListScrollPos(int pixels) { m_list.SetScrollPos(pixels); }
  // The next click on the shown page loads it again.
  static void ResetCurrentPageId() { s_nLastShownPageId = -1; }
  static int LastShownPageId() { return s_nLastShownPageId; }
  static void SetLastShownPageId(int id) { s_nLastShownPageId = id; }
  // False, after telling the operator, when no page is checked.
  bool RequireCheckedPages();

  // --- Button groups ------------------------------------------------------------
  void UpdateMainButtonsForPages();
  void UpdateButtonsForCount();
  void UpdateButtonsAfterLoad();
  void ShowViewButtons(bool show);
  void ShowListButtons(bool show);
  void ShowExportButtons(bool show);
  void ShowMoveButtons(bool show);
  void ShowImportSettingsButton(bool show);
  void ShowImportExportButtons(bool show);
  void UpdateExportButtons();
  void EnableExportButtons(bool disable);
  // True: the check-all button checks all pages on its next click.
  void SetCheckAllState(bool checkAllNext);
  void RefreshTooltips();
  void OnButton1003() {}
  void LayoutList();
  void LayoutButtons();

  // --- Page operations built elsewhere -----------------------------------------
  // True when the image was stored into the current page's file.
  bool SaveEditedSourceImage(const QImage& image) { return false; }
  bool SaveEditedSplitImage(const QImage& image, bool left) { return false; }
  void ImportFiles() {}
  void QueueReplaceTarget(PageRecord* page) {}

  // The thumbnail list's caption prefix and the position of a page in it
  // (-1 when not listed), for the correction-mode title.
  const std::u16string& GetCaptionPrefix() const { return m_strCaptionPrefix; }
  int GetPageIndex(const PageRecord* page) const { return m_list.FindItemIndex(page); }

  // --- Message handlers ------------------------------------------------------------
  LRESULT OnBeforeSelect();
  LRESULT OnSelectPage(PageRecord* page);
  LRESULT OnToggleCheck(PageRecord* page);
  LRESULT OnListScrolled(int pixels);
  void OnListView();
  void OnThumbnailView();

  // Controls, for the frame and tests.
  controls::FListBox& List() { return m_list; }
  controls::FButton* Button(int id);
  controls::FCheckBox& OrderAdjustCheck() { return m_chkOrderAdjust; }
  bool IsThumbnailView() const { return m_bThumbnailView; }
  bool IsCheckAllMode() const { return m_bCheckAllMode; }

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void InitListSkin();
  void InitButtonSkins();
  void InitToolTips(bool updating);
  void InitOrderControls();
  // Skins an FButton from images listed disabled, down, hover, normal.
  static void SetButtonImages(controls::FButton& b, const std::u16string& disabled,
                              const std::u16string& down, const std::u16string& hover,
                              const std::u16string& normal);
  void SetViewButtonImages();
  bool OrderAdjustOn() const;
  void TrackPage(const PageRecord* page);
  void ShowNavigatedPage(PageRecord* page, bool atEnd, bool first);
  QSize UnitCell() const;

  std::u16string m_strAppDir;
  controls::FListBox m_list;
  controls::FButton m_btn1003, m_btn1004, m_btnImportSettings, m_btnDeleteChecked, m_btnCheckAll,
      m_btn1008, m_btnExportSettings, m_btnExportAll, m_btnExportChecked, m_btn1012, m_btn1013,
      m_btnListView, m_btnThumbnailView, m_btn1016;
  std::vector<std::u16string> m_arrDeskewFiles;
  std::vector<std::u16string> m_arrReplaceNames;
  std::vector<std::u16string> m_arrReplaceIndices;
  controls::FButton m_btnMoveTop, m_btnMoveUp, m_btnMoveDown, m_btnMoveBottom;
  controls::FCheckBox m_chkOrderAdjust;
  QFont m_font;
  bool m_bThumbnailView = true;
  bool m_bCheckAllMode = false;
  BookNode* m_pBookNode = nullptr;
  int m_nCurrentPageId = -1;  // the panel's current page, in m_pBookNode
  int m_nDeskewCount = 0;
  std::u16string m_strCaptionPrefix;
  static int s_nLastShownPageId;
};
