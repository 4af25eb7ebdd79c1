#include "book/CDlg_ImgPreview.h"

#include "app/DialogUnits.h"
#include "app/ScanDeskDlg.h"

CDlg_ImgPreview::CDlg_ImgPreview() : ChildPanel(dlu::Size(400, 300), 0x535353) {}
CDlg_ImgPreview::~CDlg_ImgPreview() = default;

BOOL CDlg_ImgPreview::OnInitDialog() {
  for (ChildPanel* panel : {static_cast<ChildPanel*>(&m_dlgAssist), static_cast<ChildPanel*>(&m_dlgCurve),
                            static_cast<ChildPanel*>(&m_dlgPenFill), static_cast<ChildPanel*>(&m_dlgRotate),
                            static_cast<ChildPanel*>(&m_dlgCrop), static_cast<ChildPanel*>(&m_dlgAIFill)})
    panel->Create(this);
  return TRUE;
}

// No view window is open yet: the paths are only remembered.
void CDlg_ImgPreview::SetSingleImage(const std::u16string& path) { m_strSingleImage = path; }
void CDlg_ImgPreview::SetLeftImage(const std::u16string& path) { m_strLeftImage = path; }
void CDlg_ImgPreview::SetRightImage(const std::u16string& path) { m_strRightImage = path; }

void CDlg_ImgPreview::ToggleHalfFocus() {
  CScanDeskDlg* main = GetMainDlg();
  if (!main) return;
  if (auto next = uimode::Next(main->m_nUiMode, uimode::Event::kHalfFocusToggle)) {
    main->m_nUiMode = *next;
    main->m_bHalfFocus = *next == uimode::kHalfShown;
  }
}

void CDlg_ImgPreview::HideToolPanels() {
  m_dlgCurve.hide();
  m_dlgPenFill.hide();
  m_dlgRotate.hide();
  m_dlgCrop.hide();
  m_dlgAIFill.hide();
}

void CDlg_ImgPreview::ShowCurvePanel(bool show) { m_dlgCurve.setVisible(show); }

void CDlg_ImgPreview::ShowAssistBar(bool show) {
  m_dlgAssist.setVisible(show);
  if (CScanDeskDlg* main = GetMainDlg()) main->m_bSideToolsShown = show ? 1 : 0;
}

const std::u16string& CDlg_ImgPreview::GetActiveImagePath() const {
  switch (m_nShowMode) {
    case 1:
      return m_strLeftImage;
    case 2:
      return m_strRightImage;
    default:
      return m_strSingleImage;
  }
}
