#include "imaging/CDlg_ColorPicker.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

CDlg_ColorPicker::CDlg_ColorPicker(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}
CDlg_ColorPicker::~CDlg_ColorPicker() = default;

const QCursor& CDlg_ColorPicker::EyedropperCursor() {
  static const QCursor cursor = [] {
    QPixmap pixmap(45, 46);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A pipette from the top right down to its tip at the bottom left.
    QPainterPath body;
    body.moveTo(1, 45);
    body.lineTo(4, 36);
    body.lineTo(28, 12);
    body.lineTo(34, 18);
    body.lineTo(10, 42);
    body.closeSubpath();
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(Qt::white);
    p.drawPath(body);
    p.setBrush(QColor(0x30, 0x30, 0x30));
    p.drawRoundedRect(QRectF(27, 3, 12, 17).translated(0, 0), 3, 3);
    p.end();
    return QCursor(pixmap, 0, 0);
  }();
  return cursor;
}

int CDlg_ColorPicker::DoModal() {
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->geometry() : QRect(0, 0, 1, 1);
  // Grabbed before the picker covers the screen, so that the operator sees
  // and samples the same pixels on any window system.
  if (m_imgScreen.isNull() && screen) m_imgScreen = screen->grabWindow(0).toImage();
  setGeometry(area);
  Sample(QCursor::pos() - area.topLeft());
  setCursor(EyedropperCursor());
  exec();
  return IDOK;
}

void CDlg_ColorPicker::Sample(QPoint client) {
  const QPoint p = SamplePoint(client);
  if (!m_imgScreen.valid(p)) return;
  const QRgb rgb = m_imgScreen.pixel(p);
  m_clrSample = static_cast<COLORREF>(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16));
}

void CDlg_ColorPicker::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (m_imgScreen.isNull())
    p.fillRect(rect(), Qt::black);
  else
    p.drawImage(QPoint(0, 0), m_imgScreen);
}

void CDlg_ColorPicker::mouseMoveEvent(QMouseEvent* e) {
  setCursor(EyedropperCursor());
  Sample(e->pos());
}

void CDlg_ColorPicker::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) done(IDOK);
}

void CDlg_ColorPicker::keyPressEvent(QKeyEvent* e) {
  // Escape takes the colour as a click does; Enter does nothing.
  if (e->key() == Qt::Key_Escape) done(IDOK);
  e->accept();
}
