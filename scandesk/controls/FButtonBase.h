// FButtonBase: the skinned push-button control every clickable control of a
// dialog derives from. It keeps its own hover, pressed, checked and disabled
// states, paints its skin over the dialog background through DrawSkin, and
// reports a click to its dialog as WM_COMMAND with BN_CLICKED, sent when the
// left button is released over it.
#pragma once

#include <QFont>
#include <QWidget>
#include <string>

#include "controls/FCommonAPI.h"
#include "ui/message.h"
#include "win/types.h"

namespace controls {

class FButtonBase : public QWidget, public ui::MessageTarget, public FCommonAPI {
 public:
  explicit FButtonBase(QWidget* parent = nullptr, int id = 0);
  ~FButtonBase() override;

  void SetDlgCtrlID(int id) { m_nID = id; }
  int GetDlgCtrlID() const { return m_nID; }
  // The window text (radio buttons and check boxes draw it beside the image).
  void SetWindowText(std::u16string text);
  const std::u16string& GetWindowText() const { return m_strWindowText; }

  // Stores the skin's check state and repaints; the platform check state
  // (BM_SETCHECK) is apart from it.
  void SetChecked(BOOL checked);
  bool IsChecked() const { return m_bChecked != FALSE; }
  void SetDisabled(bool disabled);
  bool IsDisabled() const { return m_bDisabled; }
  bool IsPressed() const { return m_bPressed != FALSE; }
  bool IsHovered() const { return m_bHover != FALSE; }

  void SetCaption(std::u16string caption) { m_strCaption = std::move(caption); }
  void SetFontName(std::u16string name) { m_strFontName = std::move(name); }
  void SetFontSize(int points) { m_nFontSize = points; }
  void SetTextColor(COLORREF color) { m_clrText = color; }
  void SetBold(BYTE bold) { m_bBold = bold; }
  void SetTextAlign(int alignment) { m_nAlign = alignment; }
  void SetFitMode(int mode) { m_nFitMode = mode; }
  const std::u16string& GetCaption() const { return m_strCaption; }
  // The caption's font at the given resolution.
  QFont CaptionFont(int dpi) const;

  // Paints the control into `dc` over rectangle `r`; the base draws nothing.
  virtual void DrawSkin(QPainter& dc, const QRect& r);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The caption over `box`, in the caption font, colour and alignment; no
  // font is made for an empty caption.
  void DrawCaption(QPainter& dc, const QRect& box) const;

  BOOL m_bPressed = FALSE;
  BOOL m_bChecked = FALSE;
  BOOL m_bRadioMode = FALSE;
  BOOL m_bHover = FALSE;
  BOOL m_bTracking = FALSE;
  bool m_bDisabled = false;
  int m_nFontSize = 9;
  COLORREF m_clrText = 0xFFFFFF;
  BYTE m_bBold = 0;
  std::u16string m_strFontName = u"tahoma";
  int m_nFitMode = 0;
  std::u16string m_strCaption;
  int m_nAlign = 1;

 private:
  void NotifyClicked();

  int m_nID;
  std::u16string m_strWindowText;
  bool m_bCaptured = false;      // the platform button's own press (capture)
  WPARAM m_nPlatformCheck = 0;   // BM_SETCHECK / BM_GETCHECK
  bool m_bPlatformPushed = false;  // BM_SETSTATE / BM_GETSTATE
};

// The nearest ancestor of `w` that receives messages; null when none does.
HWND NotifyWindowOf(const QWidget* w);

}  // namespace controls
