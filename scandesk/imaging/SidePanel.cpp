#include "imaging/SidePanel.h"

#include <algorithm>

#include "dialogbase/TextRules.h"
#include "dialogbase/DialogSkin.h"
#include "dialogbase/ShowMessage.h"
#include "win/messagebox.h"
#include "dialogbase/MainUiTexts.h"
#include "dialogbase/UiMode.h"
#include "config/UiTextTable.h"
#include "imaging/ToolPanel.h"
#include "roles/AssistHost.h"
#include "roles/PagePreview.h"

namespace sidepanel {

bool ConfirmSave(QWidget* parent) {
  const UiTextTable& t = MainUiTexts();
  return dialogs::ShowMessage(parent, t[UiTextId::MessageBox_Warning],
                              text::JoinWords(t[UiTextId::Tooltip_Save], t[UiTextId::Tooltip_Image]) + u"\\n" +
                                  t[UiTextId::MessageBox_Click_Tooltip] + u"\\n" +
                                  t[UiTextId::MessageBox_CannotRestore],
                              true, true) != IDCANCEL;
}

}  // namespace sidepanel

PagePreview* DockedPanel::ActivePreview() const {
  if (!m_host || m_preview->GetShowMode() == -1) return nullptr;
  return m_preview;
}

bool DockedPanel::CommitActiveView() {
  if (m_host->CommitPreviewEdit(m_preview->GetShowMode())) return true;
  TellSaveFailed(m_host->Window());
  return false;
}

void DockedPanel::Open() {
  AssistHost* main = m_host;
  if (!main) return;
  PagePreview& preview = *m_preview;
  main->ShowBatchPanel(false);
  m_bShown = true;
  EnterTool();
  main->ShowToolControls(false);
  // The centre already leaves out the room of every open panel, this one too.
  // The panel fills that room up to the page list, one pixel apart from the
  // centre as the page list is: taking the gap too would widen it by a pixel
  // each time it opens.
  const RECT centre = main->CalcCenterRect();
  const RECT list = main->PageListRect();
  setGeometry(static_cast<int>(centre.right) + 1, centre.top,
              std::max(0, static_cast<int>(list.left - centre.right) - 1), centre.bottom - centre.top);
  show();
  const int mode = main->GetUiMode();
  if (mode == uimode::kBrowsing) {
    main->ExitCaptureView();
    if (preview.GetShowMode() == 1) preview.SetViewLayout(false, true, false);
    if (preview.GetShowMode() == 2) preview.SetViewLayout(false, false, true);
  } else if (mode == uimode::kHalfShown) {
    preview.PlaceIn(centre);
  }
}

void DockedPanel::RestoreMainViewAfterTool() {
  AssistHost& main = *m_host;
  PagePreview& preview = *m_preview;
  preview.EndToolUse();
  main.ShowToolControls(true);
  const int mode = main.GetUiMode();
  if (mode == uimode::kBrowsing) {
    preview.SetViewLayout(false, true, true);
    main.EnterCaptureView();
  } else if (mode == uimode::kHalfShown) {
    preview.SetViewLayout(false, preview.GetShowMode() == 1, preview.GetShowMode() == 2);
  }
  const RECT centre = main.CalcCenterRect();
  preview.PlaceIn(centre);
  preview.ClearActiveViewModified();
}
