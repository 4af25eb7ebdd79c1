/*
 * Create attaches and hides the panel, fills its buffer and then calls OnInitDialog; later calls
 * change nothing, not even the parent. After that, each resize refills the buffer and painting
 * copies it.
 */
#include "dialogbase/ChildPanel.h"

#include <QPainter>

#include "ui/gdi.h"

ChildPanel::ChildPanel(QSize templateSize, COLORREF fill, bool transparent)
    : QWidget(nullptr), ui::MessageTarget(this), m_clrFill(fill), transparent_(transparent) {
  resize(templateSize);
  // Qt may skip erasing behind a panel that covers all its pixels; a transparent one does not.
  if (!transparent_) setAttribute(Qt::WA_OpaquePaintEvent);
}

ChildPanel::~ChildPanel() = default;

bool ChildPanel::Create(QWidget* parent) {
  if (created_) return true;
  setParent(parent);
  hide();
  // Set before OnInitDialog, so a resize during initialisation already refills the buffer.
  created_ = true;
  PaintBackground();
  OnInitDialog();
  return true;
}

LRESULT ChildPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) OnCommand(LOWORD(wParam));
  return 0;
}

void ChildPanel::PaintBackground() {
  if (transparent_) return;
  m_memDC.Create(this, QRect(), false, false);
  if (!m_memDC.Surface().isNull()) ui::FillSolidRect(m_memDC.dc(), m_memDC.Rect(), m_clrFill);
}

void ChildPanel::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (created_) PaintBackground();
}

void ChildPanel::paintEvent(QPaintEvent*) {
  if (transparent_) return;
  QPainter p(this);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  if (m_memDC.Surface().isNull())
    ui::FillSolidRect(p, rect(), m_clrFill);
  else
    p.drawImage(QPoint(0, 0), m_memDC.Surface());
}
