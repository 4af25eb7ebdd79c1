/*
 * Shows a row of clickable labels and runs their batch commands on the checked pages. OnCommand
 * sends ids 1002 to 1005 to OnBatchCommand, which has AskParameters fill a BusyJob, lets the host
 * release the shown pages, runs the job and refreshes the display. Id 1006 goes to OnPrint, which
 * gathers the checked pages' files from the selected book and reports a print that failed or was
 * incomplete. Both do nothing without a host and stop when RequireCheckedPages refuses.
 */
#include "imaging/CDlg_BatchProcess.h"

#include "dialogbase/DialogUnits.h"
#include "dialogbase/MainUiTexts.h"
#include "roles/BatchHost.h"
#include "config/BookModel.h"
#include "config/UiTextTable.h"
#include "dialogbase/DialogSkin.h"
#include "dialogbase/ShowMessage.h"
#include "controls/SkinImage.h"
#include "imaging/BatchPrint.h"
#include "imaging/CDlg_BatchProcessDialogs.h"
#include "win/strings.h"

namespace {

void Tell(BatchHost* main, const std::u16string& message) {
  dialogs::ShowMessage(main->Window(), MainUiTexts()[UiTextId::MessageBox_Error], message, false, true);
}

// Job 21 takes its levels -3..3 as the bytes of signed values.
BYTE Signed(int level) { return static_cast<BYTE>(static_cast<signed char>(level)); }

}  // namespace

CDlg_BatchProcess::CDlg_BatchProcess()
    : ChildPanel(dlu::Size(439, 22), 0x535353), m_picLogo(this, 1007), m_lblTitle(this, 1008) {
  m_picLogo.setGeometry(dlu::Rect(2, 3, 16, 16));
  m_lblTitle.setGeometry(dlu::Rect(20, 5, 70, 12));
  // Each label starts where the one before ends, at 92, 162, 232, 302 and 392 dialog units, in the
  // order of ids 1002 to 1006.
  static constexpr int widths[] = {70, 70, 70, 90, 60};
  int x = 92;
  for (int i = 0; i < 5; ++i) {
    m_lblCommands[i].setParent(this);
    m_lblCommands[i].SetDlgCtrlID(1002 + i);
    m_lblCommands[i].setGeometry(dlu::Rect(x, 5, widths[i], 12));
    x += widths[i];
  }
}

CDlg_BatchProcess::~CDlg_BatchProcess() = default;

BOOL CDlg_BatchProcess::OnInitDialog() {
  m_picLogo.SetImage(controls::SkinPath(u"BatchProcess.png"));
  m_picLogo.SetParentMemDC(&m_memDC);
  m_lblTitle.SetFont(u"tahoma", 11, TRUE, 0, 0);
  m_lblTitle.SetNormalColor(0xFFFFFF);
  m_lblTitle.SetHoverColor(0xFFFFFF);
  m_lblTitle.SetParentMemDC(&m_memDC);
  for (controls::FStatic_withStateColor& l : m_lblCommands) {
    l.SetFont(u"tahoma", 10, FALSE, 0, 0);
    l.SetNormalColor(0xFFFFFF);
    l.SetHoverColor(0x00FF00);
    l.SetParentMemDC(&m_memDC);
    l.setCursor(Qt::PointingHandCursor);
  }
  UpdateTexts();
  return TRUE;
}

void CDlg_BatchProcess::UpdateTexts() {
  const UiTextTable& t = MainUiTexts();
  m_lblTitle.SetText(t[UiTextId::Setting_BatchProcess]);
  // The bracket opened here closes in the last caption, so the five labels read as one group.
  m_lblCommands[0].SetText(u"[" + t[UiTextId::Setting_BatchProcess_ColorMode]);
  m_lblCommands[1].SetText(t[UiTextId::Setting_BatchProcess_Rotate]);
  m_lblCommands[2].SetText(t[UiTextId::Setting_BatchProcess_Crop]);
  m_lblCommands[3].SetText(t[UiTextId::Setting_BatchProcess_BDQ]);
  m_lblCommands[4].SetText(t[UiTextId::Setting_BatchProcess_Print] + u"]");
  m_lblTitle.update();
  for (auto& l : m_lblCommands) l.update();
}

void CDlg_BatchProcess::OnCommand(int id) {
  if (id >= 1002 && id <= 1005) OnBatchCommand(id);
  else if (id == 1006) OnPrint();
}

// Cancelling and an unknown id both give IDCANCEL and leave the job untouched. Commands 1002 to
// 1005 become job kinds 18 to 21.
int CDlg_BatchProcess::AskParameters(int id, BusyJob* job) {
  QWidget* parent = m_host->Window();
  switch (id) {
    case 1002: {
      CDlg_BatchProcess_ClrMode dlg(parent);
      if (dlg.DoModal() != IDOK) return IDCANCEL;
      *job = {18, static_cast<BYTE>(dlg.m_nColorMode), 0, 0, 0, 0};
      return IDOK;
    }
    case 1003: {
      CDlg_BatchProcess_Rotate dlg(parent);
      if (dlg.DoModal() != IDOK) return IDCANCEL;
      *job = {19, static_cast<BYTE>(dlg.m_nRotate), 0, 0, 0, 0};
      return IDOK;
    }
    case 1004: {
      // The job takes the margins as left, top, right, bottom, then the type; the dialog numbers
      // its fields left, right, top, bottom.
      CDlg_BatchProcess_Crop dlg(parent);
      if (dlg.DoModal() != IDOK) return IDCANCEL;
      *job = {20, static_cast<BYTE>(dlg.m_nLeft), static_cast<BYTE>(dlg.m_nTop), static_cast<BYTE>(dlg.m_nRight),
              static_cast<BYTE>(dlg.m_nBottom), static_cast<BYTE>(dlg.m_nType)};
      return IDOK;
    }
    case 1005: {
      // Negative levels wrap into the upper byte values: -2 is passed as 254.
      CDlg_BatchProcess_BDQ dlg(parent);
      if (dlg.DoModal() != IDOK) return IDCANCEL;
      *job = {21, Signed(dlg.m_nSaturation), Signed(dlg.m_nContrast), Signed(dlg.m_nSharpen), 0, 0};
      return IDOK;
    }
  }
  return IDCANCEL;
}

void CDlg_BatchProcess::OnBatchCommand(int id) {
  BatchHost* main = m_host;
  if (!main) return;
  if (!main->RequireCheckedPages()) return;
  BusyJob job;
  if (AskParameters(id, &job) != IDOK) return;

  // The job rewrites the files the views show: unsaved edits are offered
  // for saving first, and one that could not be saved stops the command.
  if (!main->ReleaseShownHalves()) return;

  // Read before the job and shown again afterwards, so the view loads the rewritten files.
  PageRecord* current = main->GetCurrentPage();
  main->RunBusyJob(job);

  main->ShowPage(current);
  // For this command p1 holds the colour mode just chosen.
  if (id == 1002) main->HighlightColorMode(job.p1);
  main->RedrawList();
}

void CDlg_BatchProcess::OnPrint() {
  BatchHost* main = m_host;
  if (!main) return;
  if (!main->RequireCheckedPages()) return;
  print::HPRINTDC dc = print::PrintDlgW(main->Window());
  if (!dc) return;

  BookNode* node = main->GetSelectedNode();
  // From here on the device context is owned by this method, so each way out has to delete it.
  if (!node || node->type != kBookNodeBook) {
    print::DeleteDC(dc);
    Tell(main, u"Nothing was printed: the selected item is not a book.");
    return;
  }
  std::vector<std::u16string> files;
  for (int i = 0; i < node->pages.GetSize(); ++i) {
    const PageRecord* page = node->pages[i];
    if (!page->isChecked) continue;
    // Two files per checked page, told apart by the last argument.
    files.push_back(main->GetPagePath(page, false, true));
    files.push_back(main->GetPagePath(page, false, false));
  }
  const imaging::PrintOutcome outcome = imaging::PrintFiles(dc, files);
  print::DeleteDC(dc);

  // Only the first matching outcome is reported, so after a stopped print the unreadable files are
  // not listed.
  if (!outcome.started) {
    Tell(main, u"Nothing was printed: the printer did not start the document.");
  } else if (outcome.aborted) {
    Tell(main, u"Printing was stopped: the printer did not start a sheet.");
  } else if (!outcome.unreadable.empty()) {
    std::u16string message = u"These files could not be read and were not printed:";
    for (const std::u16string& f : outcome.unreadable) message += u"\n" + f;
    Tell(main, message);
  }
}
