// The export settings dialog (dialog 151): what an export writes (image
// files in one of five formats, PDF, or a recognised document with its
// kind, language and format) and which images of a page it takes. Clicks
// write their keys into the settings at once; Confirm creates the folder
// and saves Config.xml; Cancel and the close button put back the settings
// as they were when the dialog opened.
#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "dialogbase/SkinnedDialog.h"
#include "config/AppSettings.h"
#include "controls/FButton.h"
#include "controls/FStatic.h"

class JobsHost;

class CDlg_Export : public SkinnedDialog {
 public:
  static constexpr int IDD = 151;
  // `host` null: a dialog that changes no settings.
  explicit CDlg_Export(JobsHost* host, QWidget* parent = nullptr);
  ~CDlg_Export() override;

  // Shows the controls of the checked export type and stores ExportType.
  void ShowForExportType();
  void StoreOcrChoices();
  void OnConfirm();

  // Controls by their ids (1040 image, 1041 PDF, 1056 OCR, ...).
  QAbstractButton* Control(int id);
  QLineEdit& FolderField() { return m_editFolder; }
  QPushButton& ConfirmButton() { return m_btnConfirm; }

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id) override;

 private:
  // The settings the dialog edits; null without a host.
  AppSettings* Settings() const;
  void OnKind(int id);
  void SelectFormat(int index);
  void CheckOnly(const std::vector<int>& group, int id);
  void UpdateConfirm();
  void Cancel();

  JobsHost* const host_;
  controls::FStatic m_lblTitle;
  controls::FButton m_btnClose;
  QLineEdit m_editFolder;
  QPushButton m_btnConfirm, m_btnCancel, m_btnBrowse;
  std::map<int, QAbstractButton*> m_controls;
  AppSettings m_saved;
};
