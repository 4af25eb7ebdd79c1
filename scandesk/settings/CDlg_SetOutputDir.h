// The output folder dialog (dialog 193): shows the books folder, lets the
// operator choose another with the folder chooser, and on Confirm stores it
// and saves Config.xml. The main window opens it before the new-book wizard
// while its first-use question is on. With books in the tree, another
// folder starts an empty tree (after a warning) rather than leaving the
// nodes pointing into a folder that does not hold them.
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <string>

#include "dialogbase/SkinnedDialog.h"
#include "controls/FButton.h"
#include "controls/FPictureCtrl.h"
#include "controls/FStatic.h"

class SettingsHost;

class CDlg_SetOutputDir : public SkinnedDialog {
 public:
  static constexpr int IDD = 193;
  explicit CDlg_SetOutputDir(SettingsHost& host, QWidget* parent = nullptr);
  ~CDlg_SetOutputDir() override;

  // Every two characters backslash and 'n' become a line feed.
  static std::u16string ExpandLineBreaks(const std::u16string& text);
  // The path without a trailing separator names a folder.
  static bool IsExistingFolder(const std::u16string& path);

  void ShowCurrentFolder();
  void OnBrowse();
  void OnConfirm();

  std::u16string m_strOutputDir;

  // For tests.
  QLineEdit& FolderField() { return m_editFolder; }
  QPushButton& ConfirmButton() { return m_btnConfirm; }
  QPushButton& BrowseButton() { return m_btnBrowse; }
  controls::FButton& CloseButton() { return m_btnClose; }
  const controls::FStatic& HintLabel() const { return m_lblHint; }

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  SettingsHost& m_host;
  controls::FButton m_btnClose;
  controls::FStatic m_lblTitle;
  QPushButton m_btnConfirm;
  QLineEdit m_editFolder;
  controls::FPictureCtrl m_picHint;
  controls::FStatic m_lblHint;
  QPushButton m_btnBrowse;
  // The folder chosen last, before the dated sub-folder rule; empty while
  // nothing was chosen.
  std::u16string m_strChosen;
};
