// The image merge (dialog 172): two captures joined side by side or one
// above the other, with a gap, on a white canvas; Save adds the joined image
// as a new page at the end of the book selected in the tree.
#pragma once

#include <QImage>
#include <QPushButton>
#include <QSlider>
#include <string>

#include "dialogbase/SkinnedDialog.h"
#include "controls/FButton.h"
#include "controls/FRadioButton.h"
#include "controls/FStatic.h"
#include "win/messagebox.h"

class BatchHost;

class CDlg_ImageMerge : public SkinnedDialog {
 public:
  static constexpr int IDD = 172;
  // host: the main window it works for; without one it leaves the pages alone.
  CDlg_ImageMerge(BatchHost* host, QWidget* parent = nullptr);
  ~CDlg_ImageMerge() override;

  std::u16string m_strFirstImage;
  std::u16string m_strSecondImage;
  bool m_bHorizontal = true;

  void OnBnClickedHorizontal();
  void OnBnClickedVertical();
  // Files the joined image as a new page; the dialog stays open when there
  // is no book or the page could not be filed.
  void OnBnClickedSave();

  // The two images joined at full size with the current orientation and
  // gap; null when either cannot be read.
  QImage JoinImages() const;
  int Gap() const;

  QSlider& GapSlider() { return m_sldGap; }
  controls::FStatic& GapLabel() { return m_lblGap; }
  QPushButton& SaveButton() { return m_btnSave; }
  controls::FButton& CloseButton() { return m_btnClose; }
  controls::FRadioButton& HorizontalButton() { return m_radHorizontal; }
  controls::FRadioButton& VerticalButton() { return m_radVertical; }

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  BatchHost* m_host;

  void RenderBackground();
  void RenderPreview();
  void Redraw();
  QRect DrawingArea() const;

  controls::FStatic m_lblTitle;
  controls::FButton m_btnClose;
  controls::FRadioButton m_radHorizontal, m_radVertical;
  controls::FStatic m_lblGap;
  QSlider m_sldGap;
  QPushButton m_btnSave;

};
