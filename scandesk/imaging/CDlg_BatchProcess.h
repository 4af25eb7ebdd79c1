// The batch menu (dialog 174) in the title band of the main window: five
// label links that act on the pages ticked in the page list — colour mode,
// rotate or flip, margin crop and saturation / contrast / sharpen through a
// parameter dialog and a busy-dialog job, and printing on A4 sheets.
#pragma once

#include <array>

#include "dialogbase/ChildPanel.h"
#include "controls/FPictureCtrl.h"
#include "controls/FStatic.h"
#include "roles/BusyJobs.h"

class BatchHost;

class CDlg_BatchProcess : public ChildPanel {
 public:
  static constexpr int IDD = 174;
  CDlg_BatchProcess();

  // The main window it works for; without one its commands do nothing.
  void SetHost(BatchHost* host) { m_host = host; }
  ~CDlg_BatchProcess() override;

  // The title and the five command captions from the UI texts.
  void UpdateTexts();

  // Commands 1002..1005: the parameter dialog, then the job over the ticked
  // pages. The dialog is run by `runDialog` when set (tests), which fills
  // the job's parameters and returns the dialog's result.
  void OnBatchCommand(int id);
  // Command 1006: the ticked pages' processed halves, one per A4 sheet.
  void OnPrint();

  controls::FStatic_withStateColor& CommandLabel(int id) { return m_lblCommands[id - 1002]; }
  const std::u16string& TitleText() const { return m_lblTitle.GetText(); }

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id) override;

 private:
  // Runs the command's parameter dialog; IDOK with the job filled in.
  int AskParameters(int id, BusyJob* job);

  controls::FPictureCtrl m_picLogo;
  controls::FStatic_withStateColor m_lblTitle;
  std::array<controls::FStatic_withStateColor, 5> m_lblCommands;

  BatchHost* m_host = nullptr;
};
