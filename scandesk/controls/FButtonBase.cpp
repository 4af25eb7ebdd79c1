/*
 * Turns Qt mouse events into skin states and a click message. A left press sets the pressed,
 * checked and captured flags; the release clears the first and last and, when it falls inside the
 * control, sends WM_COMMAND to the nearest ancestor that takes messages. Painting lays the
 * parent's background and then the virtual DrawSkin into a memory surface. The check and push
 * values that WindowProc serves are a separate set that the skin flags never read.
 */
#include "controls/FButtonBase.h"

#include <QMouseEvent>
#include <QPointer>

#include "ui/controlmsg.h"
#include "ui/gdi.h"
#include "controls/core/Geometry.h"

namespace controls {

HWND NotifyWindowOf(const QWidget* w) {
  // The search starts at the parent because a button is a MessageTarget itself and would otherwise
  // find itself. The cast is dynamic since QWidget and MessageTarget are unrelated classes.
  for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget()) {
    if (auto* t = dynamic_cast<ui::MessageTarget*>(p)) return t->GetSafeHwnd();
  }
  return nullptr;
}

FButtonBase::FButtonBase(QWidget* parent, int id)
    : QWidget(parent), ui::MessageTarget(this), m_nID(id) {
  // Without tracking, Qt reports moves only while a button is held, and hovering would never
  // begin.
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
}

FButtonBase::~FButtonBase() = default;

void FButtonBase::SetWindowText(std::u16string text) {
  m_strWindowText = std::move(text);
  update();
}

void FButtonBase::SetChecked(BOOL checked) {
  m_bChecked = checked;
  update();
}

void FButtonBase::SetDisabled(bool disabled) {
  // The flag is for the skin to read, while setEnabled is what makes Qt stop delivering mouse
  // input.
  m_bDisabled = disabled;
  setEnabled(!disabled);
}

void FButtonBase::DrawSkin(QPainter&, const QRect&) {}

void FButtonBase::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  // Declared after the painter, so it is destroyed first, while the painter is still active.
  FMemDC mem(&p, r, false);
  DrawParentBackground(this, mem.dc());
  DrawSkin(mem.dc(), r);
}

void FButtonBase::mouseMoveEvent(QMouseEvent* e) {
  // The first move arms the leave tracking and turns hover on; later moves change nothing until a
  // leave or a hide resets the flag.
  if (!m_bTracking) {
    m_bTracking = TrackMouseLeave(this);
    if (!m_bHover) {
      m_bHover = TRUE;
      update();
    }
  }
  QWidget::mouseMoveEvent(e);
}

void FButtonBase::leaveEvent(QEvent* e) {
  // Only an armed leave tracking reports the leave.
  if (m_bTracking) {
    m_bTracking = FALSE;
    m_bHover = FALSE;
    update();
  }
  QWidget::leaveEvent(e);
}

void FButtonBase::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(e);
    return;
  }
  m_bPressed = TRUE;
  // The check state changes on the press, not on the click: an unchecked button pressed and then
  // released outside ends up checked with no message sent. In radio mode a press can only check.
  m_bChecked = m_bRadioMode ? TRUE : !m_bChecked;
  update();
  m_bCaptured = true;
}

// Qt sends this in place of the second press, so a double click reports two clicks but flips
// m_bChecked once.
void FButtonBase::mouseDoubleClickEvent(QMouseEvent* e) {
  // The second press of a double click is the platform's alone: the skin's
  // pressed and checked states stay, the click is still reported.
  if (e->button() == Qt::LeftButton)
    m_bCaptured = true;
  else
    QWidget::mouseDoubleClickEvent(e);
}

void FButtonBase::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) {
    QWidget::mouseReleaseEvent(e);
    return;
  }
  if (m_bPressed) {
    m_bPressed = FALSE;
    update();
  }
  // The result is taken and the capture cleared before notifying, since the control may be gone
  // afterwards. Qt delivers the release here even when the pointer has left, hence the position
  // test.
  const bool click = m_bCaptured && rect().contains(e->pos());
  m_bCaptured = false;
  if (click) NotifyClicked();
}

void FButtonBase::hideEvent(QHideEvent* e) {
  // A control hidden in mid-press may get neither the release nor the leave, so the passing states
  // are reset and it does not reappear hot or pressed. The check state stays.
  m_bTracking = FALSE;
  m_bHover = FALSE;
  m_bPressed = FALSE;
  m_bCaptured = false;
  QWidget::hideEvent(e);
}

void FButtonBase::NotifyClicked() {
  // The id goes in the low word and BN_CLICKED, which is 0, in the high word, so id 1005 arrives
  // as 1005. Ids are cut to 16 bits.
  const HWND target = NotifyWindowOf(this);
  if (!target) return;
  // The handler may delete this control; nothing of it is touched after.
  ui::SendMessage(target, WM_COMMAND,
                  MAKEWPARAM(static_cast<WORD>(m_nID), static_cast<WORD>(BN_CLICKED)),
                  reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

LRESULT FButtonBase::WindowProc(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case BM_SETCHECK:
      repaint();
      m_nPlatformCheck = wParam;
      return 0;
    case BM_GETCHECK:
      return static_cast<LRESULT>(m_nPlatformCheck);
    case BM_SETSTATE:
      repaint();
      m_bPlatformPushed = wParam != 0;
      return 0;
    case BM_GETSTATE:
      // A check value of 1 with the push flag set gives 1 | 4 = 5.
      return static_cast<LRESULT>(m_nPlatformCheck | (m_bPlatformPushed ? BST_PUSHED : 0));
    default:
      return 0;
  }
}

QFont FButtonBase::CaptionFont(int dpi) const {
  return ui::CreateFont(ui::PointFont(m_strFontName, m_nFontSize, m_bBold ? FW_BOLD : FW_NORMAL, false, false, dpi));
}

void FButtonBase::DrawCaption(QPainter& dc, const QRect& box) const {
  if (m_strCaption.empty()) return;
  dc.save();
  // The resolution comes from the device being painted on, so the font suits an off-screen surface
  // too; the widget's own serves when the painter has no device.
  dc.setFont(CaptionFont(dc.device() ? dc.device()->logicalDpiY() : logicalDpiY()));
  dc.setPen(ui::ColorFromRef(m_clrText));
  ui::DrawText(dc, m_strCaption, box, CaptionFormat(m_nAlign));
  dc.restore();
}

}  // namespace controls
