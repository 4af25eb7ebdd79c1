// The export-part dialog (dialog 164): the pages of the book selected in the
// main tree, to tick the ones an export takes. Export ends with OK, Cancel
// and the close button with Cancel; the ticks stay either way.
#pragma once

#include <QPushButton>

#include "dialogbase/SkinnedDialog.h"
#include "controls/FButton.h"
#include "controls/FListBox.h"
#include "controls/FStatic.h"

class JobsHost;

class CDlg_ExportPart : public SkinnedDialog {
 public:
  static constexpr int IDD = 164;
  explicit CDlg_ExportPart(JobsHost* host, QWidget* parent = nullptr);
  ~CDlg_ExportPart() override;

  // 1: the check-all look, 0: the uncheck-all look.
  void SetCheckAllLook(int look);
  int CheckAllLook() const { return m_nCheckAllLook; }

  controls::FListBox& List() { return m_list; }
  QPushButton& ExportButton() { return m_btnExport; }
  controls::FButton& CheckAllButton() { return m_btnCheckAll; }

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void UpdateExportState();

  JobsHost* const host_;
  controls::FStatic m_lblTitle;
  controls::FButton m_btnClose;
  controls::FButton m_btnCheckAll;
  controls::FListBox m_list;
  QPushButton m_btnExport;
  QPushButton m_btnCancel;
  int m_nCheckAllLook = 1;
};
