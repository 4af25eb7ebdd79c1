/*
 * Draws the red dot and the running time, both worked out from elapsed() at each paint. Nothing
 * here repaints on a timer, so the owner must update the widget for the clock to move.
 */
#include "recording/DotWidget.h"

#include <QPainter>

DotWidget::DotWidget(QWidget* parent) : QWidget(parent) { resize(150, 30); }

void DotWidget::start() { m_time.restart(); }

qint64 DotWidget::elapsed() const {
  if (m_clock) return m_clock();
  return m_time.isValid() ? m_time.elapsed() : 0;
}

// 3725000 ms gives "01:02:05"; the hours do not wrap at 24.
QString DotWidget::elapsedText(qint64 e) {
  return QString("%1:%2:%3")
      .arg(e / 3600000, 2, 10, QChar('0'))
      .arg((e / 60000) % 60, 2, 10, QChar('0'))
      .arg((e / 1000) % 60, 2, 10, QChar('0'));
}

void DotWidget::paintEvent(QPaintEvent*) {
  const qint64 e = elapsed();
  const int w = width(), h = height();
  QPainter painter(this);
  painter.setFont(QFont("Arial", 12));
  painter.setPen(QPen(QColor(Qt::green), 1));
  painter.drawText(QRect(QPoint(h, 0), QPoint(w - 1, h - 1)), elapsedText(e));
  // Lit in even seconds, dark in odd ones.
  if ((e / 1000) % 2 == 0) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::red);
    painter.drawEllipse(QPoint((h - 1) / 2, (h - 1) / 2), h / 4, h / 4);
  }
}

void DotWidget::showEvent(QShowEvent* event) {
  if (parentWidget() != nullptr) move(parentWidget()->width() - 150, 10);
  QWidget::showEvent(event);
}
