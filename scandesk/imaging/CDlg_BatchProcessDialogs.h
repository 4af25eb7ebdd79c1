// The batch menu's four parameter dialogs: colour mode (175), rotation or
// flip (1056), margin crop (176) and saturation / contrast / sharpen (1057).
// Each runs modally once on the caller's stack and is read after IDOK; none
// touches a page or a setting. Enter and Esc are ignored in all four: a
// dialog ends only through OK, Cancel or its close button.
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <array>

#include "dialogbase/SkinnedDialog.h"
#include "controls/FButton.h"
#include "controls/FPictureCtrl.h"
#include "controls/FRadioButton.h"
#include "controls/FStatic.h"
#include "win/messagebox.h"

// The frame the four share: logo, close button, OK (disabled until the input
// is complete) and Cancel over the small tool-bar background.
class CDlg_BatchProcessParam : public SkinnedDialog {
 public:
  CDlg_BatchProcessParam(QWidget* parent, QSize clientSize);
  ~CDlg_BatchProcessParam() override;

  QPushButton& OkButton() { return m_btnOk; }
  QPushButton& CancelButton() { return m_btnCancel; }
  controls::FButton& CloseButton() { return m_btnClose; }

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id) override;
  // The close button, Cancel and the close request all end here.
  void OnCloseAsCancel() { EndDialog(IDCANCEL); }
  // Enter does not press the focused button here.
  void keyPressEvent(QKeyEvent* e) override;
  virtual void OnOK() { EndDialog(IDOK); }
  void SkinRadio(controls::FRadioButton& radio);
  // Places the OK and Cancel buttons near the bottom edge.
  void PlaceButtons();

  controls::FPictureCtrl m_picLogo;
  controls::FButton m_btnClose;
  QPushButton m_btnOk;
  QPushButton m_btnCancel;
};

// Five exclusive choices, each with a code; the colour-mode and the rotation
// dialogs differ only in their captions and codes.
class CDlg_BatchProcessChoice : public CDlg_BatchProcessParam {
 public:
  struct Choice {
    int id;
    int code;
  };
  CDlg_BatchProcessChoice(QWidget* parent, std::array<Choice, 5> choices);
  ~CDlg_BatchProcessChoice() override;

  controls::FRadioButton& ChoiceButton(int index) { return m_radios[index]; }
  // The chosen code, 0 until a choice is clicked.
  int m_nCode = 0;

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id) override;
  virtual std::u16string Caption(int index) const = 0;

 private:
  std::array<Choice, 5> m_choices;
  std::array<controls::FRadioButton, 5> m_radios;
};

class CDlg_BatchProcess_ClrMode : public CDlg_BatchProcessChoice {
 public:
  static constexpr int IDD = 175;
  explicit CDlg_BatchProcess_ClrMode(QWidget* parent);
  int& m_nColorMode = m_nCode;

 protected:
  std::u16string Caption(int index) const override;
};

class CDlg_BatchProcess_Rotate : public CDlg_BatchProcessChoice {
 public:
  static constexpr int IDD = 1056;
  explicit CDlg_BatchProcess_Rotate(QWidget* parent);
  int& m_nRotate = m_nCode;

 protected:
  std::u16string Caption(int index) const override;
};

class CDlg_BatchProcess_Crop : public CDlg_BatchProcessParam {
 public:
  static constexpr int IDD = 176;
  explicit CDlg_BatchProcess_Crop(QWidget* parent);
  ~CDlg_BatchProcess_Crop() override;

  // 0 until chosen, 1 fill the margins white, 2 cut them off; margins in pixels.
  int m_nType = 0;
  int m_nLeft = 0, m_nTop = 0, m_nRight = 0, m_nBottom = 0;

  controls::FRadioButton& WhiteButton() { return m_radWhite; }
  controls::FRadioButton& RemoveButton() { return m_radRemove; }
  // 0 left, 1 right, 2 top, 3 bottom.
  QLineEdit& MarginEdit(int index) { return m_edits[index]; }
  QSpinBox& MarginSpin(int index) { return m_spins[index]; }

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id) override;
  void OnOK() override;

 private:
  void OnMarginChanged(int index);
  void UpdateOk();

  controls::FStatic m_lblType, m_lblMargins;
  controls::FRadioButton m_radWhite, m_radRemove;
  std::array<controls::FStatic, 4> m_labels;
  std::array<QLineEdit, 4> m_edits;
  std::array<QSpinBox, 4> m_spins;
};

class CDlg_BatchProcess_BDQ : public CDlg_BatchProcessParam {
 public:
  static constexpr int IDD = 1057;
  explicit CDlg_BatchProcess_BDQ(QWidget* parent);
  ~CDlg_BatchProcess_BDQ() override;

  // Each -3..3.
  int m_nSaturation = 0, m_nContrast = 0, m_nSharpen = 0;

  // 0 saturation, 1 contrast, 2 sharpen.
  QSlider& Slider(int index) { return m_sliders[index]; }
  const std::u16string& ValueText(int index) const { return m_values[index].GetText(); }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  void OnSliderMoved();

  std::array<controls::FStatic, 3> m_labels;
  std::array<QSlider, 3> m_sliders;
  std::array<controls::FStatic, 3> m_values;
};
