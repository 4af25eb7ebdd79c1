// The three-view page preview (dialog 138) in the centre of the main window:
// the page's source image alone, or its processed left and right halves,
// each in a view window of the page-view library, with the edit tool panels
// over the active view. It opens no view window yet: nothing is shown (show
// mode -1) and the view operations do nothing.
#pragma once

#include <QImage>
#include <string>

#include "app/ChildPanel.h"
#include "imaging/CDlg_AIFill.h"
#include "imaging/CDlg_Assist.h"
#include "imaging/CDlg_Crop.h"
#include "imaging/CDlg_ImgOperator_AlphaBK.h"
#include "imaging/CDlg_PenFill.h"
#include "imaging/CDlg_Rotate.h"

struct PageRecord;

class CDlg_ImgPreview : public ChildPanel {
 public:
  static constexpr int IDD = 138;
  CDlg_ImgPreview();
  ~CDlg_ImgPreview() override;

  // 0 single, 1 left, 2 right, -1 nothing shown.
  int GetShowMode() const { return m_nShowMode; }
  // Each remembers the path and loads it into its view, when that view
  // exists; an empty path leaves the view without image.
  void SetSingleImage(const std::u16string& path);
  void SetLeftImage(const std::u16string& path);
  void SetRightImage(const std::u16string& path);
  void DrawSelFrame(bool single, bool left, bool right) {}
  // Asks to save the view's unsaved edits; true when saved or nothing was
  // unsaved, false when the operator reverted.
  bool ConfirmSaveView(int view) { return true; }
  // Mode 0 shows only the active half (mode 6); mode 6 both again (mode 0).
  void ToggleHalfFocus();
  void ClearActiveViewModified() { m_bActiveViewModified = false; }
  void ExitOperatorMode() {}
  void HideToolPanels();
  void ShowCurvePanel(bool show);
  void PlaceCurvePanel() {}
  void PlaceFillPanel() {}
  void PlaceRotatePanel() {}
  void PlaceCropPanel() {}
  void PlaceAIFillPanel() {}
  void PlaceAssistBar() {}
  // Shows or hides the assist tool bar and stores the state in the main
  // window's m_bSideToolsShown.
  void ShowAssistBar(bool show);
  void ResetSingleViewPosition() {}
  void FitActiveView() {}
  void ShowActiveViewActualSize() {}
  void ShowActiveViewSource() {}
  void ToggleCurveMode() {}
  void ToggleAnnotateMode() {}
  void EnterCropMode() {}
  void ToggleRotateMode() {}
  // Filter 1 rotates the page's files left by 90 degrees, 2 right.
  void ApplyFilterToPage(PageRecord* page, int filter) {}
  const std::u16string& GetActiveImagePath() const;
  // The edited image of the active view; null when there is none.
  QImage GetActiveBitmap() const { return QImage(); }

  int m_nShowMode = -1;
  std::u16string m_strSingleImage, m_strLeftImage, m_strRightImage;
  bool m_bToolOpen = false;            // an edit tool is open
  bool m_bActiveViewModified = false;  // the active view has unsaved edits
  int m_nAssistState = 1;              // 0 manual adjustment, 1 or 2 after flattening
  bool m_bShowSingle = false, m_bShowLeft = true, m_bShowRight = true;

  CDlg_Assist m_dlgAssist;
  CDlg_ImgOperator_AlphaBK m_dlgCurve;
  CDlg_PenFill m_dlgPenFill;
  CDlg_Rotate m_dlgRotate;
  CDlg_Crop m_dlgCrop;
  CDlg_AIFill m_dlgAIFill;

 protected:
  BOOL OnInitDialog() override;
};
