/*
 * Lays out a row of image buttons and turns each click into a call on the host window or the
 * preview. OnCommand sorts clicks by control id into three paths: a tool opened through the host
 * or preview, a docked side panel, or the curve tool. Each path hides the bar once it has what it
 * needs; the first two also set m_bToolActive, which the curve path does not touch here. Without a
 * host, only the close button still has an effect.
 */
#include "imaging/CDlg_Assist.h"

#include "dialogbase/DialogUnits.h"
#include "dialogbase/MainUiTexts.h"
#include "dialogbase/UiMode.h"
#include "config/UiTextTable.h"
#include "roles/PagePreview.h"

CDlg_Assist::CDlg_Assist() : ToolPanel(dlu::Size(200, 24)) {
  m_btnFillHole.hide();  // until a camera that offers it arrives
}
CDlg_Assist::~CDlg_Assist() = default;

// Lets the layout loop and the tip table work from ids. The default case answers for 1006 and for
// unlisted ids alike, so a new button needs its own case.
controls::FButton& CDlg_Assist::Button(int id) {
  switch (id) {
    case 1007: return m_btnAIFill;
    case 1002: return m_btnCrop;
    case 1005: return m_btnRotate;
    case 1004: return m_btnPen;
    case 1008: return m_btnSaturation;
    case 1009: return m_btnWaterMark;
    case 1010: return m_btnFillHole;
    case 1003: return m_btnCurve;
    default: return m_btnClose;
  }
}

BOOL CDlg_Assist::OnInitDialog() {
  SetUpWindow(edittools::PopupKind::kAssistBar, u"crop\\normal.png");
  RegisterToolTips();
  SetButtonSkin(m_btnAIFill, u"IntelligentFill\\1\\");
  SetButtonSkin(m_btnCrop, u"crop\\");
  m_btnRotate.SetImages(Skin(u"rotate\\ex\\normal.png"), Skin(u"rotate\\ex\\hover.png"), Skin(u"rotate\\ex\\down.png"),
                        Skin(u"rotate\\ex\\disabled.png"));
  SetButtonSkin(m_btnPen, u"pen\\");
  SetButtonSkin(m_btnSaturation, u"SaturationContrastSharpen\\");
  SetButtonSkin(m_btnWaterMark, u"WaterMark\\");
  SetButtonSkin(m_btnFillHole, u"FillHole\\");
  SetButtonSkin(m_btnCurve, u"curve\\new\\");
  SetButtonSkin(m_btnClose, u"cancel\\");
  const QSize b = SkinSize(u"Crop\\normal.png");
  // Positions are fixed once, hidden buttons included, so a hidden button leaves a gap. With an
  // image 30 wide the buttons start at 3, 35, 67 and so on.
  int x = 3;
  for (int id : {1007, 1002, 1005, 1004, 1008, 1009, 1010, 1003, 1006}) {
    controls::FButton& button = Button(id);
    button.SetParentMemDC(&m_memDC);
    button.setGeometry(x, (height() - b.height()) / 2, b.width(), b.height());
    x += b.width() + 2;
  }
  return TRUE;
}

namespace {

struct TipRow {
  int id;
  UiTextId key;
};
// 1008 is absent because its tip is joined from three texts in SaturationTip.
constexpr TipRow kTips[] = {{1007, UiTextId::Tooltip_Pen_AI_Fill}, {1002, UiTextId::Tooltip_Crop},
                            {1005, UiTextId::Tooltip_RotateManual}, {1004, UiTextId::Tooltip_Pen},
                            {1009, UiTextId::Tooltip_WaterMark},   {1010, UiTextId::Tooltip_FillHole},
                            {1003, UiTextId::Tooltip_Curve},       {1006, UiTextId::Tooltip_Exit}};

std::u16string SaturationTip() {
  const UiTextTable& t = MainUiTexts();
  return t[UiTextId::Setting_Saturation] + u", " + t[UiTextId::Setting_Contrast] + u", " + t[UiTextId::Setting_Sharpen];
}

}  // namespace

void CDlg_Assist::RegisterToolTips() {
  for (const TipRow& r : kTips) Tip(&Button(r.id), MainUiTexts()[r.key], false);
  Tip(&m_btnSaturation, SaturationTip(), false);
}

void CDlg_Assist::AddToolTips() {
  for (const TipRow& r : kTips) Tip(&Button(r.id), MainUiTexts()[r.key], true);
  Tip(&m_btnSaturation, SaturationTip(), true);
}

void CDlg_Assist::ShowCurveButton(bool show) { m_btnCurve.setVisible(show); }
void CDlg_Assist::ShowSaturationButton(bool show) { m_btnSaturation.setVisible(show); }

void CDlg_Assist::ShowFillHoleButton(bool show) {
  // Qt reports a child of a hidden bar as not visible, so the flag records what was asked for.
  m_bFillHoleShown = show;
  m_btnFillHole.setVisible(show);
}

void CDlg_Assist::showEvent(QShowEvent* e) {
  ToolPanel::showEvent(e);
  AssistHost* main = m_assistHost;
  // Decided afresh at each show, so the UI mode overrides an earlier ShowSaturationButton call.
  m_btnSaturation.setVisible(!(main && main->GetUiMode() == uimode::kCorrection));
}

void CDlg_Assist::OnBnClickedCurve() {
  AssistHost* main = m_assistHost;
  if (!main) return;
  // Only the host is tested; the preview must have been set along with it.
  PagePreview& preview = *m_preview;
  preview.PrepareCurvesBar();
  hide();
  main->OnCurveTool();
  preview.StartAutoCurve();
}

void CDlg_Assist::OpenPopupTool(int id) {
  AssistHost* main = m_assistHost;
  if (!main) return;
  hide();
  main->ShowBatchPanel(false);
  switch (id) {
    case 1007: m_preview->EnterAIFillMode(); break;
    case 1002: main->OnCropTool(); break;
    case 1005: main->OnRotateTool(); break;
    case 1004: main->OnPenTool(); break;
    default: break;
  }
  // Set after the tool call, so code running inside that call still sees the old value.
  // OpenSidePanel sets it before opening its panel.
  m_bToolActive = true;
}

void CDlg_Assist::OpenSidePanel(SideTool tool) {
  AssistHost* main = m_assistHost;
  DockedTool* panel = main ? main->SidePanel(tool) : nullptr;
  // With no such panel the bar stays visible and the flag keeps its value.
  if (!panel) return;
  m_bToolActive = true;
  hide();
  panel->Open();
}

void CDlg_Assist::OnCommand(int id) {
  AssistHost* main = m_assistHost;
  switch (id) {
    case 1007:
    case 1002:
    case 1005:
    case 1004: OpenPopupTool(id); break;
    case 1003: OnBnClickedCurve(); break;
    case 1008: OpenSidePanel(SideTool::kSaturation); break;
    case 1009: OpenSidePanel(SideTool::kWaterMark); break;
    case 1010: OpenSidePanel(SideTool::kFillHole); break;
    case 1006:
      hide();
      if (main) main->SetSideToolsShown(false);
      break;
    default: break;  // 1 and 2: Enter and Escape
  }
}
