// The preview's assist tool bar (dialog 159): nine image buttons floating at
// the bottom of the active view, each opening one edit tool on its page
// (intelligent fill, crop, free rotation, pen, saturation/contrast/sharpen,
// watermark, fill hole, curves) or closing the bar.
#pragma once

#include "controls/FButton.h"
#include "imaging/ToolPanel.h"
#include "roles/AssistHost.h"

// The tool-active flag: one flag with its owner's (the preview's m_bToolOpen)
// once the owner binds it, its own storage before.
class ToolActiveFlag {
 public:
  operator bool() const { return *target_; }
  ToolActiveFlag& operator=(bool on) {
    *target_ = on;
    return *this;
  }
  void Bind(bool* target) {
    if (target) {
      *target = *target_;
      target_ = target;
    }
  }

 private:
  bool own_ = false;
  bool* target_ = &own_;
};

class CDlg_Assist : public ToolPanel {
 public:
  static constexpr int IDD = 159;
  CDlg_Assist();
  ~CDlg_Assist() override;

  // The main window it works for; without one its commands do nothing.
  void SetHost(AssistHost* host, PagePreview* preview) {
    ToolPanel::SetHost(host, preview);
    m_assistHost = host;
  }

  void RegisterToolTips();
  void AddToolTips();
  // The curve command: refresh the curves bar, hide this bar, curve mode.
  void OnBnClickedCurve();
  void ShowCurveButton(bool show);
  // Button 1008 (the saturation/contrast/sharpen tool).
  void ShowSaturationButton(bool show);
  // Button 1010, shown for the cameras that offer it.
  void ShowFillHoleButton(bool show);

  // An edit opened from the bar is under way.
  ToolActiveFlag m_bToolActive;
  bool m_bFillHoleShown = false;

  controls::FButton& Button(int id);

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id) override;
  void showEvent(QShowEvent* e) override;

 private:
  // Opens a docked side panel of the main window (1008, 1009, 1010).
  void OpenSidePanel(SideTool tool);
  void OpenPopupTool(int id);

  controls::FButton m_btnAIFill{this, 1007}, m_btnCrop{this, 1002}, m_btnRotate{this, 1005}, m_btnPen{this, 1004},
      m_btnSaturation{this, 1008}, m_btnWaterMark{this, 1009}, m_btnFillHole{this, 1010}, m_btnCurve{this, 1003},
      m_btnClose{this, 1006};
  AssistHost* m_assistHost = nullptr;
};
