// The import settings dialog (dialog 167): how image files from disk are
// imported into the current book (colour mode, processing, file type), and
// the start of the import. The choices stay in the dialog until OK, which
// makes them the capture settings the import reads (ClrMode,
// ImageProcessType, TQProcessMode), refreshes the scan settings panel and
// has the page list import. Cancel and the close button change nothing.
// The deskew settings are never written here.
#pragma once

#include <QPushButton>
#include <array>
#include <string>
#include <utility>

#include "dialogbase/SkinnedDialog.h"
#include "controls/FButton.h"
#include "controls/FRadioButton.h"
#include "controls/FStatic.h"

class SettingsHost;

class CDlg_LoadFilesSetting : public SkinnedDialog {
 public:
  static constexpr int IDD = 167;
  explicit CDlg_LoadFilesSetting(SettingsHost& host, QWidget* parent = nullptr);
  ~CDlg_LoadFilesSetting() override;

  void OnOK();
  void OnCancel();
  // The closing steps: the scan settings panel reloads its controls.
  void OnClose();
  // The TQProcessMode of the checked file type: "3" official document,
  // "2" business card, "1" ID card, "0" book; empty when none is checked.
  std::u16string StoreFileType() const;

  // Radio buttons by id (1006 to 1026), for tests; null for other ids.
  controls::FRadioButton* Radio(int id);
  QPushButton& OkButton() { return m_btnOk; }
  QPushButton& CancelButton() { return m_btnCancel; }
  controls::FButton& CloseButton() { return m_btnClose; }

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  SettingsHost& m_host;
  // Checks the radio of `value` in a group, none when out of range.
  static void CheckValue(controls::FRadioButton* const* group, int size, int value);
  // The position of the checked radio in a group, -1 when none.
  static int CheckedIndex(controls::FRadioButton* const* group, int size);
  // The four radio groups with their sizes.
  std::array<std::pair<controls::FRadioButton* const*, int>, 4> Groups() const;

  controls::FButton m_btnClose;
  controls::FStatic m_lblTitle;
  QPushButton m_btnOk;
  controls::FStatic m_lblColour;
  controls::FRadioButton m_radColour, m_radGrey, m_radBw, m_radRemoveBg, m_radSeal;
  controls::FStatic m_lblImportMode;
  controls::FRadioButton m_radAppend, m_radInsertBefore, m_radInsertAfter, m_radReplace;
  controls::FStatic m_lblProcessing;
  controls::FRadioButton m_radDouble, m_radSingle, m_radKeep;
  QPushButton m_btnCancel;
  controls::FStatic m_lblFileType;
  controls::FRadioButton m_radBook, m_radIdCard, m_radCard, m_radDocument;
  QWidget m_line;

  std::array<controls::FRadioButton*, 5> m_colourGroup;
  std::array<controls::FRadioButton*, 4> m_importGroup;
  std::array<controls::FRadioButton*, 3> m_processGroup;
  std::array<controls::FRadioButton*, 4> m_fileTypeGroup;
};
