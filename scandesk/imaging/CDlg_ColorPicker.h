// The screen colour picker (dialog 153): a modal window over the whole
// primary screen showing what was on it, sampling the pixel under the
// eyedropper's tip while the mouse moves; a click or Escape ends it.
#pragma once

#include <QCursor>
#include <QDialog>
#include <QImage>

#include "win/messagebox.h"
#include "win/types.h"

class CDlg_ColorPicker : public QDialog {
 public:
  static constexpr int IDD = 153;
  explicit CDlg_ColorPicker(QWidget* parent);
  ~CDlg_ColorPicker() override;

  // Runs the picker; always IDOK.
  int DoModal();
  // The colour sampled last; before any move, the one under the tip at the
  // pointer's place when the picker opened.
  COLORREF GetColor() const { return m_clrSample; }

  // The screen as it was before the picker showed; a test may give one
  // before DoModal, else DoModal grabs the primary screen.
  void SetScreenImage(QImage screen) { m_imgScreen = std::move(screen); }

  // The eyedropper cursor (resource 154): 45 x 46, hot spot top-left, its
  // tip at (1, 45). Made once.
  static const QCursor& EyedropperCursor();
  // Where the tip samples for a cursor at `p` (client coordinates).
  static QPoint SamplePoint(QPoint p) { return p + QPoint(1, 45); }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void Sample(QPoint client);

  QImage m_imgScreen;
  COLORREF m_clrSample = 0;
};
