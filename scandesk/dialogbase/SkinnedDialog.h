// The frame every skinned dialog of the program shares: a background buffer
// painted once at initialisation and copied on every paint, no erasing, a
// captionless window dragged by its free area, and Enter, Esc and the close
// request swallowed, so that a dialog ends only through its own buttons.
// Skinned controls report clicks as WM_COMMAND, which reaches OnCommand.
#pragma once

#include <QDialog>
#include <QPoint>
#include <string>

#include "controls/FMemDC.h"
#include "ui/message.h"

class SkinnedDialog : public QDialog, public ui::MessageTarget {
 public:
  // A captionless popup of `clientSize` pixels.
  SkinnedDialog(QWidget* parent, QSize clientSize);
  ~SkinnedDialog() override;

  // Initialises the dialog and runs it modally; the result is the value
  // given to EndDialog.
  int DoModal();
  // Initialises the dialog as a modeless window, hidden.
  bool Create();
  // Ends a modal run with `result`; a modeless dialog is hidden.
  void EndDialog(int result);
  bool IsInitialised() const { return initialised_; }

  controls::FMemDC& BackgroundDC() { return m_memDC; }

 protected:
  // Builds the dialog's contents; runs once, before the window is shown.
  virtual BOOL OnInitDialog() { return TRUE; }
  // A click (BN_CLICKED) of control `id`.
  virtual void OnCommand(int id) {}
  // Window messages other than WM_COMMAND; WM_CLOSE does nothing unless a
  // dialog says otherwise.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The background buffer over the client area, filled with `color` or
  // drawn from "resource\image\bg\<image>" as a nine-grid with the
  // image's margins.
  void FillBackground(COLORREF color);
  void PaintBackgroundImage(const std::u16string& image, int left, int top, int right, int bottom);

  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override {}
  void accept() override {}

  controls::FMemDC m_memDC{false};
  // Whether a press on the free area drags the window.
  bool m_bDraggable = true;

 private:
  bool Initialise();

  bool initialised_ = false;
  bool dragging_ = false;
  QPoint dragOffset_;
};
