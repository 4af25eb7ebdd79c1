// The three-view page preview (dialog 138) in the centre of the main window:
// the page's Source image in the single view (index 0), its Processed left
// and right halves in the left (1) and right (2) views, each a view window
// of the page-view library, with the edit tool panels over the active view.
//
// The panel also carries the flatten of a page (CDlg_ImgPreviewFlatten.cpp)
// and the per-page passes (CDlg_ImgPreviewPasses.cpp), which the busy jobs
// run on a worker thread: they touch files on the calling thread and hand
// every view update and message box to the GUI thread.
#pragma once

#include <QImage>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dialogbase/ChildPanel.h"
#include "book/PageSelection.h"
#include "roles/PagePasses.h"
#include "roles/PagePreview.h"
#include "imaging/CDlg_AIFill.h"
#include "imaging/CDlg_Assist.h"
#include "imaging/CDlg_Crop.h"
#include "imaging/CDlg_ImgOperator_AlphaBK.h"
#include "imaging/CDlg_PenFill.h"
#include "imaging/CDlg_Rotate.h"
#include "win/types.h"

class BookNode;
class PageFiling;
class PreviewHost;
struct PageRecord;

// What a flatten works on, fixed when it is asked for: a later request, a
// change of book or of the active view never reaches a running flatten.
struct FlattenRequest {
  std::u16string source;  // the page's Source file, which the library reads
  std::u16string left, right, sourceLeft, sourceRight, processedDir;
  int format = 2;
  BYTE a = 0, b = 0, c = 0, d = 0, e = 0;  // remove finger, spread, c, seal, e
  int splitKind = 0;
  int colorCode = 1;
  int view = 0;  // the view handed to the library
  // Settings read when the request was made.
  int threshold = 51, order = 0, dpiX = 200, dpiY = 200;
  bool removeEdge = false;
  std::u16string bookCreateTime;
};

class CDlg_ImgPreview : public ChildPanel, public PagePreview, public PagePasses {
 public:
  static constexpr int IDD = 138;
  CDlg_ImgPreview();
  ~CDlg_ImgPreview() override;

  // --- Views and layout ---------------------------------------------------------
  // Create mode makes the three views; move mode places them by the shown
  // flags (nothing before they exist).
  void LayoutViews(bool create);
  // Each remembers the path and loads it into its view when the view
  // exists; an empty path empties the view. From another thread the call
  // is handed to the GUI thread.
  void SetSingleImage(const std::u16string& path);
  void SetLeftImage(const std::u16string& path) override;
  void SetRightImage(const std::u16string& path) override;
  // The views follow the selection: a shown page's Source (loaded while the
  // single view is shown) and halves; a capture's file, with the views
  // emptied until its flatten ends; nothing after a removal but the next page.
  void ObserveSelection(book::PageSelection& selection);
  // The main window the preview, its edit tool panels, the assist bar and
  // the curves bar work for; without one they do nothing for it.
  void SetHost(PreviewHost* host);
  void DrawSelFrame(bool single, bool left, bool right);
  void ShowViews(bool show);
  // The shown views; the single view, once shown, loads the remembered Source.
  void SetViewLayout(bool single, bool left, bool right) override;
  void PlaceIn(const RECT& area) override;
  void ResetSingleViewPosition();
  // UI mode 0 shows only the active half (mode 6); mode 6 both again (0).
  void ToggleHalfFocus();
  // 0 single, 1 left, 2 right, -1 none.
  int GetShowMode() const override { return m_nShowMode; }
  // The active view set as it is, nothing framed or shown (-1: none).
  void SetShowMode(int mode) { m_nShowMode = mode; }
  int GetActiveView() const override;
  const std::u16string& GetActiveImagePath() const;
  // The file a view remembers (0 single, 1 left, 2 right), shown once the
  // view exists.
  const std::u16string& ViewImage(int view) const;
  // The view (0 single, 1 left, 2 right) is in the shown layout.
  bool IsViewShown(int view) const { return view == 0 ? m_bShowSingle : view == 1 ? m_bShowLeft : m_bShowRight; }
  // The single view alone, active, its remembered Source loaded (the
  // correction view).
  void ShowSingleViewOnly();
  // The edited image of the active view; null when there is none.
  QImage GetActiveBitmap() const;
  // The edited image of view 0, 1 or 2; null when it has none.
  QImage GetViewBitmap(int view) const;
  RECT GetActiveViewRect() const;
  int ViewHandle(int index) const { return index >= 0 && index < 3 ? m_hView[index] : 0; }
  const RECT& ViewRect(int index) const { return m_rcView[index]; }

  // --- Zoom and display of the active view -----------------------------------
  int FitActiveView();
  int ShowActiveViewActualSize();
  int ZoomInActiveView();
  int ZoomOutActiveView();
  void ShowActiveViewSource();
  // -1 without an active view or a usable path; else the library's result.
  int SaveActiveViewAs(const std::u16string& path);

  // --- Edit modes ----------------------------------------------------------------
  void ToggleCurveMode();
  void ExitCurveMode() override;
  void AddCurveDot() override;
  void RemoveCurveDot() override;
  void RemoveCurve() override;
  void MoveCurveDot() override;
  void ToggleAnnotateMode();
  void EndAnnotate() override;
  int DrawAnnotate(int size, COLORREF colour, int shapeType) override;
  void EnterCropMode();
  void ApplyCrop() override;
  void ToggleRotateMode();
  void RotateActiveView(float angle) override;
  void EnterAIFillMode() override;
  bool IsAIFilling() const override;
  void StartAIFill();
  void EndAIFill();
  int ApplyAIFill() override;
  void ExitOperatorMode() override;

  // --- Tool panels ---------------------------------------------------------------
  void HideToolPanels();
  void ShowCurvePanel(bool show);
  void ShowFillPanel(bool show);
  void ShowRotatePanel(bool show);
  void ShowCropPanel(bool show);
  void ShowAIFillPanel(bool show);
  void PlaceCurvePanel();
  void PlaceFillPanel();
  void PlaceRotatePanel();
  void PlaceCropPanel();
  void PlaceAIFillPanel();
  void PlaceAssistBar();
  // Shows or hides the assist tool bar and stores the state in the main
  // window.
  void ShowAssistBar(bool show) override;
  void EndToolUse() override;
  void PrepareCurvesBar() override;
  void StartAutoCurve() override;
  void UpdateCurvesBarTexts() { m_dlgCurve.UpdateTexts(); }
  // The assist bar's curve button: the curves bar opened on the active view.
  void OpenCurveTool() { m_dlgAssist.OnBnClickedCurve(); }
  // Leaving correction: the fill, crop, curves and rotate panels put away.
  void HideCorrectionPanels();
  // The assist bar's fill-hole button shown or hidden (once the bar exists).
  void ShowFillHoleTool(bool show);
  // The rotate panel's angle back to 0 (the view shows its source again).
  void ResetRotation() { m_dlgRotate.ResetAngle(); }
  // The panels themselves, for the tests that press their buttons.
  CDlg_ImgOperator_AlphaBK& CurvePanel() { return m_dlgCurve; }
  CDlg_PenFill& PenFillPanel() { return m_dlgPenFill; }
  CDlg_Rotate& RotatePanel() { return m_dlgRotate; }
  CDlg_Crop& CropPanel() { return m_dlgCrop; }
  CDlg_AIFill& AIFillPanel() { return m_dlgAIFill; }
  CDlg_Assist& AssistPanel() { return m_dlgAssist; }
  // The tool panels' and the assist bar's hover texts.
  void AddPanelToolTips();
  // The assist bar's state: 0 manual adjustment, 1 or 2 after flattening.
  int AssistState() const { return m_nAssistState; }
  void SetAssistState(int state) { m_nAssistState = state; }
  // An edit tool is open (the assist bar's tool-under-way flag); the take
  // clears it.
  bool IsToolOpen() const { return m_bToolOpen; }
  bool TakeToolOpen() { return std::exchange(m_bToolOpen, false); }
  void UpdateAssistFunctionButton(int index);
  void RefreshTrackers();
  void RefreshAnnotateTracker();
  // Where a tool panel of the size goes over the active view (screen
  // coordinates): centred on the view, its bottom 2 px above the panel's.
  QRect PanelPlacement(QSize panel) const;

  // --- Unsaved edits ---------------------------------------------------------------
  void SetActiveViewModified() override;
  void ClearActiveViewModified() override;
  void ClearViewModified(int view);
  void SetViewModified(int view) {
    if (view >= 0 && view < 3) m_bModified[view] = true;
  }
  bool IsViewModified(int view) const override { return view >= 0 && view < 3 && m_bModified[view]; }
  // Asks to save the view's unsaved edits. True when nothing was unsaved or
  // the edit was saved; false when the operator reverted it or the save
  // failed (the edit and its flag then stay).
  bool ConfirmSaveView(int view) override;

  // --- View windows of other dialogs ---------------------------------------------
  int CreateView(QWidget* parent, int x, int y, int width, int height, int index) override;
  void ShowView(int view, bool show) override;
  int SetViewImage(int view, const std::u16string& path) override;
  void DestroyView(int view) override;
  void DrawViewSelFrame(int view, bool draw) override;
  int ViewThresholdDelBack(int view, int threshold) override;

  // --- Messages of the view windows ------------------------------------------------
  LRESULT OnViewActivate(int index);
  LRESULT OnViewSelect(int index);
  LRESULT OnViewDblClk(int index);
  LRESULT OnViewPrevPage(int index);
  LRESULT OnViewNextPage(int index);

  // --- Flatten (CDlg_ImgPreviewFlatten.cpp) -----------------------------------------
  // Return codes: 0 success (or a worker started), -1 nothing to do or the
  // library failed, -2 a file copy failed, -3 no worker started, -4 a path
  // that cannot be used (the operator is told of every failure but -1 from
  // an empty single view).
  int AutoFlatCurrentPage(BYTE a, BYTE b, BYTE c, BYTE d, BYTE e) override;
  int FlattenPage(bool automatic, const std::u16string& source, const std::u16string& left,
                  const std::u16string& right, BYTE p5, int p6, BYTE p7, BYTE p8, BYTE p9, BYTE p10);
  int FlattenPageLogged(const std::u16string& source, const std::u16string& left, const std::u16string& right,
                        int format, BYTE a, BYTE b, BYTE c, BYTE d, BYTE e) override;
  int ReflattenCurrentPage(BYTE a, BYTE b, BYTE c) override;
  int FlattenPreviewFiles(const std::u16string& source, const std::u16string& left, const std::u16string& right,
                          BYTE p16, int p20, BYTE p24, BYTE p28, BYTE p32, BYTE p36) override;
  int AutoCurveDots(BYTE spread) override;
  bool SaveThumbnail(const std::u16string& imagePath, int colorCode) override;
  // The same into processedDir + "KelvoThumbnail/"; the page list, when
  // given, is told of the thumbnail written.
  static bool SaveThumbnailIn(const std::u16string& processedDir, const std::u16string& imagePath, int colorCode,
                              PageFiling* list = nullptr);
  void StampImageDpi(const std::u16string& path);
  // The writer format for a file extension ("jpg", "TIF", ...): the page
  // list's thumbnails use it too.
  static bool GetEncoderClsid(const std::u16string& extension, std::string* writerFormat);
  // The colour pass on a page's two halves; 0 when every existing half
  // took it (code 1 changes nothing).
  int ApplyColorPass(const std::u16string& left, const std::u16string& right, int colorCode) const override;
  // Called on the GUI thread when a flatten worker ends.
  void SetFlattenEndHandler(std::function<void(const FlattenEnd&)> handler) override { m_onFlattenEnd = std::move(handler); }
  // Flatten workers still running.
  int RunningFlattens() const { return m_nRunningFlattens.load(); }
  // Flatten workers started so far: a caller tells a flatten that goes on
  // in a worker from one that ended before AutoFlatCurrentPage returned.
  int StartedFlattens() const override { return m_nStartedFlattens.load(); }
  // The start delay of a worker (500 ms).
  void SetFlattenDelayMs(int ms) { m_nFlattenDelayMs = ms; }

  // --- Per-page passes (CDlg_ImgPreviewPasses.cpp) ---------------------------------
  // Colour change: 0 when the page's files are in the new mode (also when
  // they already were), -1 when a half could not be made (the Processed
  // halves stay as they were for that half).
  int ChangeCurrentPageColorMode(int colorCode) override;
  // Before a colour mode remakes the page from its Source halves: true when
  // nothing saved is lost, or the operator agreed to lose the saved edits.
  bool ConfirmColorModeRebuild(const PageRecord* page);
  int ChangePageColorMode(PageRecord* page, int colorCode) override;
  void ApplyFilterToPage(PageRecord* page, int filter) override;
  void CropPageMargins(PageRecord* page, int kind, int left, int right, int top, int bottom) override;
  void ApplySaturationContrastSharpenToPage(PageRecord* page, int saturation, int contrast,
                                            int sharpen) override;
  void PreparePageSplitPaths(PageRecord* page) override;
  static int CropImageFileMargins(const std::string& path, int kind, int left, int right, int top, int bottom);

  void OnSelectionChanged(const book::PageSelection& selection, book::SelectionChange change);
  void ShowSelectedPage(const book::PageFilePaths& files);

 protected:
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  friend class PreviewFlattenWorker;
  book::PageSelection::Subscription m_selection;
  int m_hView[3] = {0, 0, 0};
  RECT m_rcView[3] = {};
  bool m_bShowSingle = false, m_bShowLeft = true, m_bShowRight = true;
  int m_nShowMode = 1;
  std::u16string m_strSingleImage, m_strLeftImage, m_strRightImage;
  bool m_bModified[3] = {false, false, false};
  bool m_bToolOpen = false;  // an edit tool is open
  int m_nAssistState = 1;    // 0 manual adjustment, 1 or 2 after flattening
  int m_nFlattenDelayMs = 500;

  CDlg_ImgOperator_AlphaBK m_dlgCurve;
  CDlg_PenFill m_dlgPenFill;
  CDlg_Rotate m_dlgRotate;
  CDlg_Crop m_dlgCrop;
  CDlg_AIFill m_dlgAIFill;
  CDlg_Assist m_dlgAssist;

  PreviewHost* m_host = nullptr;
  void PlacePanel(QWidget& panel);
  // The page list's page count; 0 without a host.
  int PageCount() const;
  // The host, which tells the page list of the thumbnails the preview
  // writes; null without one.
  PageFiling* ListToTell() const;
  // Runs `task` on the GUI thread (at once when already there); dropped
  // when the panel is gone by then.
  void OnGuiThread(std::function<void()> task);
  void Tell(const std::u16string& message);
  void FlattenThread(FlattenRequest request);
  // Steps after the library's flatten: resolution stamp, Source halves,
  // colour pass, thumbnails, views.
  void FinishFlatten(const FlattenRequest& r, bool repaintMain);
  // The keep-picture page's half and its finishing steps from the Source
  // file read once; -2 when the half could not be written.
  int KeepPicture(const FlattenRequest& r);
  // The finished halves shown in the correction view.
  void ShowFinishedHalves(const FlattenRequest& r, bool repaintMain);
  // The request for the single view's page with the settings in force;
  // -1 for an empty single view, -4 (operator told) for an unusable path.
  int MakeRequest(BYTE a, BYTE b, BYTE c, BYTE d, BYTE e, FlattenRequest* r);
  int RunFlatten(const FlattenRequest& r, bool automatic, bool thumbnails);
  int ApplyColorPass(const std::u16string& left, const std::u16string& right, int colorCode, int threshold) const;
  void LogLine(const std::wstring& text) const;
  // Serialises the flattens and passes of one page (by its Source file).
  std::shared_ptr<std::mutex> PageLock(const std::u16string& source);
  std::vector<int> m_ownViews;  // views made for other dialogs, closed with the panel

  std::function<void(const FlattenEnd&)> m_onFlattenEnd;
  std::mutex m_flattenLock;  // the workers and the page locks
  std::map<std::u16string, std::weak_ptr<std::mutex>> m_pageLocks;
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Worker> m_workers;
  std::atomic<int> m_nRunningFlattens{0};
  std::atomic<int> m_nStartedFlattens{0};
};
