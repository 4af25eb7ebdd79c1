// The flatten preview (dialog 165): a captured spread beside its flattened
// halves with the background removed, and the threshold (1..100) of that
// removal on a slider, an edit and an up-down control. Every change is
// stored in the settings and applied to both halves: the left at once, the
// right on a worker that never runs two passes on its view at a time.
#pragma once

#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <array>
#include <memory>
#include <string>

#include "dialogbase/SkinnedDialog.h"
#include "controls/FButton.h"
#include "controls/FStatic.h"
#include "imaging/core/LatestValueWorker.h"

class EditToolHost;
class ViewWindows;

class CDlg_FlatPreview : public SkinnedDialog {
 public:
  static constexpr int IDD = 165;
  // host: the main window it works for; without one it leaves the pages
  // alone. views: the preview that makes its three views.
  CDlg_FlatPreview(EditToolHost* host, ViewWindows* views, QWidget* parent = nullptr);
  ~CDlg_FlatPreview() override;

  std::u16string m_strSourcePath, m_strLeftPath, m_strRightPath;

  // Empties and destroys the views and ends the dialog; waits for a pass
  // still running on the right view.
  void OnBnClickedClose();

  // Waits until the right view has no pass running or waiting.
  void WaitForRightView() {
    if (m_rightWorker) m_rightWorker->WaitIdle();
  }

  // Page-view handles of views 0 (source), 1 (left) and 2 (right); 0 when
  // none.
  int ViewHandle(int index) const { return m_hView[index]; }
  QSlider& Slider() { return m_sldThreshold; }
  QLineEdit& Edit() { return m_edtThreshold; }
  QSpinBox& UpDown() { return m_spnThreshold; }
  controls::FButton& CloseButton() { return m_btnClose; }

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // One background-removal pass on a view; the right view's comes from the
  // worker thread.
  virtual int RunPass(int view, int threshold);

 private:
  EditToolHost* m_host;
  ViewWindows* m_views;  // null without a host

  void OnThresholdEdited();
  void ApplyThreshold(int value);
  void LayoutControls();

  controls::FStatic m_lblCaption;
  controls::FButton m_btnClose;
  QSlider m_sldThreshold;
  QLineEdit m_edtThreshold;
  QSpinBox m_spnThreshold;
  std::array<int, 3> m_hView{};
  std::unique_ptr<imaging::LatestValueWorker> m_rightWorker;

};
