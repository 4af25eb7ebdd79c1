/*
 * Carries a skinned dialog from building to closing. DoModal and Create both build the contents
 * through Initialise, and EndDialog finishes either kind of run. FillBackground and
 * PaintBackgroundImage draw into m_memDC, and paintEvent only copies that buffer to the window, so
 * a changed background needs a repaint to show. Clicks come into WindowProc as WM_COMMAND and go
 * on to OnCommand, while a close request is turned into a WM_CLOSE message.
 */
#include "dialogbase/SkinnedDialog.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "controls/FCommonAPI.h"
#include "controls/SkinImage.h"
#include "ui/gdi.h"

SkinnedDialog::SkinnedDialog(QWidget* parent, QSize clientSize)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), ui::MessageTarget(this) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  resize(clientSize);
}

SkinnedDialog::~SkinnedDialog() = default;

bool SkinnedDialog::Initialise() {
  if (initialised_) return true;
  // Set before OnInitDialog runs, so a nested call returns at once and DoModal after Create does
  // not build the contents twice.
  initialised_ = true;
  OnInitDialog();
  return true;
}

int SkinnedDialog::DoModal() {
  Initialise();
  return exec();
}

bool SkinnedDialog::Create() {
  Initialise();
  hide();
  return true;
}

void SkinnedDialog::EndDialog(int result) {
  // done() ends the exec() loop with the result. accept() and reject() are overridden to do
  // nothing, so they cannot serve here.
  if (isModal() || testAttribute(Qt::WA_ShowModal))
    done(result);
  else {
    setResult(result);
    hide();
  }
}

LRESULT SkinnedDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) OnCommand(LOWORD(wParam));
  return 0;
}

void SkinnedDialog::FillBackground(COLORREF color) {
  m_memDC.Create(this, QRect(), false, false);
  if (m_memDC.Surface().isNull()) return;
  ui::FillSolidRect(m_memDC.dc(), m_memDC.Rect(), color);
}

void SkinnedDialog::PaintBackgroundImage(const std::u16string& image, int left, int top, int right,
                                         int bottom) {
  m_memDC.Create(this, QRect(), false, false);
  if (m_memDC.Surface().isNull()) return;
  const QImage skin = controls::LoadSkinImage(controls::SkinPath(u"bg\\" + image));
  controls::FCommonAPI::DrawImage9Grid(m_memDC.dc(), skin, rect(), left, top, right, bottom, true);
}

void SkinnedDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Source mode copies the pixels, alpha included, instead of blending them with old window
  // content, which nothing erases beforehand.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  if (m_memDC.Surface().isNull())
    p.fillRect(rect(), Qt::black);
  else
    p.drawImage(QPoint(0, 0), m_memDC.Surface());
}

void SkinnedDialog::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && m_bDraggable) {
    dragging_ = true;
    // Pointer position relative to the window's corner: a press at (510, 320) on a window at (500,
    // 300) stores (10, 20), and moving to (530, 330) then puts the window at (520, 310).
    dragOffset_ = e->globalPos() - frameGeometry().topLeft();
  }
  QDialog::mousePressEvent(e);
}

void SkinnedDialog::mouseMoveEvent(QMouseEvent* e) {
  if (dragging_ && (e->buttons() & Qt::LeftButton)) move(e->globalPos() - dragOffset_);
  QDialog::mouseMoveEvent(e);
}

void SkinnedDialog::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) dragging_ = false;
  QDialog::mouseReleaseEvent(e);
}

void SkinnedDialog::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter presses the focused push button; with none focused it is the
      // generic OK, which does nothing.
      if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->isVisible())
        button->click();
      e->accept();
      return;
    case Qt::Key_Escape:
      // Stops here because QDialog's own handling of Esc would call reject().
      e->accept();
      return;
    default:
      QDialog::keyPressEvent(e);
  }
}

void SkinnedDialog::closeEvent(QCloseEvent* e) {
  // Ignoring the event keeps the window open; a dialog that wants to close handles WM_CLOSE in its
  // own WindowProc.
  e->ignore();
  SendMessage(WM_CLOSE);
}
