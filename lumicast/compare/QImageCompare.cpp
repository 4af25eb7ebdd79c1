/*
 * Shows two pictures in panes that zoom, turn and move together. Each pane keeps its own pixmap
 * and a matrix from picture to widget coordinates; zooming, turning and dragging change just the
 * matrix, and paintEvent draws the pixmap through it. The dialog's buttons call the same method on
 * both panes and then ask both to repaint, since those methods do not do so themselves. Mouse and
 * wheel events reach the second pane through the dialog's event filter, before the pane under the
 * pointer handles them.
 */
#include "compare/QImageCompare.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QStyleOption>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <utility>

#include "settings/Folders.h"
#include "settings/settingsStore.h"

namespace {

// Opens where the booth's photos are, else in Documents.
QStringList DefaultChooser(QWidget* parent) {
  QString start = lumicast::ReadFolder("image_path");
  if (!QFileInfo(start).isDir()) start = lumicast::DocumentsFolder();
  QFileDialog dialog(parent, QImageCompareChild::tr("Open a picture"), start);
  dialog.setNameFilter(QImageCompareChild::tr("Pictures") + " (*.png *.jpg *.jpeg *.bmp)");
  // Linux names are case-sensitive: ".JPG" from a camera card must show too.
  dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setViewMode(QFileDialog::Detail);
  // Cancelling gives an empty list, which open() takes as no choice.
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

QImageCompareChild::FileChooser g_chooser = DefaultChooser;

// Undoes x' = m11 * x + m21 * y + dx and y' = m12 * x + m22 * y + dy, turning a widget point into
// a picture point. With a scale of 2 and dx = 10, widget x 30 gives (20 * 2) / 4 = 10. A matrix
// with determinant 0 has no inverse, so the point comes back unchanged. The casts cut fractions
// toward zero.
QPoint MapBack(const QMatrix& m, const QPoint& p) {
  const double det = m.m11() * m.m22() - m.m12() * m.m21();
  if (det == 0) return p;
  const double X = p.x() - m.dx(), Y = p.y() - m.dy();
  return QPoint(static_cast<int>((X * m.m22() - m.m21() * Y) / det),
                static_cast<int>((m.m11() * Y - m.m12() * X) / det));
}

}  // namespace

void QImageCompareChild::setFileChooser(FileChooser chooser) {
  // The chooser is shared by all panes; null puts the Qt dialog back.
  g_chooser = chooser != nullptr ? chooser : DefaultChooser;
}

QImageCompareChild::QImageCompareChild(QWidget* parent, ShownFrameSource source)
    : QWidget(parent), m_source(std::move(source)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_scan = new QToolButton(this);
  m_scan->setObjectName("ImageCompare_scan");
  m_scan->setFixedSize(64, 64);
  m_scan->setToolTip(tr("S104"));
  m_open = new QToolButton(this);
  m_open->setObjectName("ImageCompare_open");
  m_open->setFixedSize(64, 64);
  m_open->setToolTip(tr("S105"));
  layout->addWidget(m_scan);
  layout->addWidget(m_open);
  connect(m_scan, &QToolButton::clicked, this, &QImageCompareChild::scan);
  connect(m_open, &QToolButton::clicked, this, &QImageCompareChild::open);
}

void QImageCompareChild::setPicture(const QPixmap& pixmap) {
  m_picture = pixmap;
  if (m_picture.isNull()) return;
  // The smaller ratio makes the whole picture fit, and small pictures grow too. An 800 x 600
  // picture in a 400 x 600 pane gets min(0.5, 1) = 0.5, so it is drawn 400 x 300 at offsets 0 and
  // 150.
  const double f = std::min(double(width()) / m_picture.width(), double(height()) / m_picture.height());
  const double w = m_picture.width(), h = m_picture.height();
  m_matrix = QMatrix(f, 0, 0, f, width() / 2 - w * f / 2, height() / 2 - h * f / 2);
  repaint();
}

// Builds a new matrix, so an earlier zoom, turn or drag is lost. Callers must rule out a null
// picture, whose width and height of 0 would be divisors here.
void QImageCompareChild::fitWith(double halfW, double halfH) {
  const double w = m_picture.width(), h = m_picture.height();
  const double f = std::min(width() / w, height() / h);
  m_matrix = QMatrix(f, 0, 0, f, halfW - w * f / 2, halfH - h * f / 2);
}

void QImageCompareChild::fit() {
  if (m_picture.isNull()) return;
  fitWith(width() * 0.5, height() * 0.5);
}

void QImageCompareChild::actualSize() {
  if (m_picture.isNull()) return;
  // The identity matrix draws at scale 1 from the pane's top left corner, not centred.
  m_matrix = QMatrix();
}

// QMatrix applies a new step before the existing ones, so these act in picture coordinates and the
// picture's centre keeps its place on the pane. An 800 wide picture at scale 0.5 and dx 0 has its
// centre at 200; after a factor of 1.1, dx is 200 - 400 * 0.55 = -20.
void QImageCompareChild::zoomBy(double factor) {
  const int w = m_picture.width(), h = m_picture.height();
  m_matrix.translate(w / 2, h / 2);
  m_matrix.scale(factor, factor);
  m_matrix.translate(-(w / 2), -(h / 2));
}

void QImageCompareChild::zoomIn() {
  if (m_picture.isNull()) return;
  // After a quarter turn the scale sits in m21 and m11 is about 0, so the larger of the two is the
  // scale at any multiple of 90 degrees. A step that would reach 300 is refused: 280 * 1.1 = 308.
  const double s = std::max(std::fabs(m_matrix.m11()), std::fabs(m_matrix.m21()));
  if (s * 1.1 < 300) zoomBy(1.1);
}

void QImageCompareChild::zoomOut() {
  if (m_picture.isNull()) return;
  const double s = std::max(std::fabs(m_matrix.m11()), std::fabs(m_matrix.m21()));
  // From 0.11 the step would give 0.099 and is refused. A huge picture may be fitted below 0.1
  // already; it can still be zoomed in.
  if (s * 0.9 > 0.1) zoomBy(0.9);
}

// Turns about the picture's centre and keeps the scale. Positive degrees go clockwise, as the
// widget's y axis points down.
void QImageCompareChild::rotateBy(double degrees) {
  const double w = m_picture.width(), h = m_picture.height();
  m_matrix.translate(w * 0.5, h * 0.5);
  m_matrix.rotate(degrees);
  m_matrix.translate(-w * 0.5, -h * 0.5);
}

void QImageCompareChild::rotateLeft() {
  if (!m_picture.isNull()) rotateBy(-90);
}

void QImageCompareChild::rotateRight() {
  if (!m_picture.isNull()) rotateBy(90);
}

void QImageCompareChild::scan() {
  if (!m_source) return;
  const QImage frame = m_source();
  // Without a frame the buttons stay, so the user can press again.
  if (frame.isNull()) return;
  setPicture(QPixmap::fromImage(frame));
  m_scan->hide();
  m_open->hide();
}

void QImageCompareChild::open() {
  const QStringList files = g_chooser(this);
  if (files.isEmpty()) return;
  // The Qt dialog allows several files; the first one counts.
  setPicture(QPixmap(files.first()));
  m_scan->hide();
  m_open->hide();
}

void QImageCompareChild::mousePressEvent(QMouseEvent* event) {
  // The press is kept in picture coordinates, through this pane's own matrix. For an event passed
  // on by the dialog, the position is the one in the other pane.
  const QPoint p = MapBack(m_matrix, event->pos());
  m_pressX = p.x();
  m_pressY = p.y();
  m_pressed = true;
  QWidget::mousePressEvent(event);
}

void QImageCompareChild::mouseReleaseEvent(QMouseEvent* event) {
  m_pressed = false;
  QWidget::mouseReleaseEvent(event);
}

void QImageCompareChild::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = MapBack(m_matrix, event->pos());
  if (m_pressed) {
    // The shift brings the pressed picture point back under the pointer, so the press point needs
    // no update. At scale 2 and dx 10, a press at widget x 30 is picture x 10; at 50 the pointer
    // is over 20, translate(10) raises dx to 30, and 50 maps to 10 again.
    m_matrix.translate(p.x() - m_pressX, p.y() - m_pressY);
    update();
  }
  QWidget::mouseMoveEvent(event);
}

void QImageCompareChild::wheelEvent(QWheelEvent* event) {
  if (m_picture.isNull()) return;
  // One event is one step, whatever the size of its delta, and the zoom holds the picture's
  // centre, not the spot under the pointer.
  if (event->angleDelta().y() > 0)
    zoomIn();
  else
    zoomOut();
  update();
}

void QImageCompareChild::paintEvent(QPaintEvent*) {
  QStyleOption opt;
  opt.initFrom(this);
  {
    // PE_Widget lets a style sheet's background show in a QWidget subclass. The scope ends this
    // painter before the next one begins, as a widget takes one active painter at a time.
    QPainter p(this);
    style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, this);
  }
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setTransform(QTransform(m_matrix.m11(), m_matrix.m12(), m_matrix.m21(), m_matrix.m22(), m_matrix.dx(),
                            m_matrix.dy()));
  if (!m_picture.isNull()) p.drawPixmap(0, 0, m_picture);
}

void QImageCompareChild::showEvent(QShowEvent* event) { QWidget::showEvent(event); }

// ---- dialog ----

QImageCompare::QImageCompare(QWidget* parent, ShownFrameSource source) : QDialog(parent) {
  setWindowTitle(tr("S2"));
  setWindowIcon(QIcon(":/Kiosko/Resources/vellox.ico"));
  setObjectName("QImageCompare");
  resize(800, 600);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* top = new QHBoxLayout;
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(0);
  top->addStretch();
  auto* close = new QToolButton(this);
  close->setObjectName("toolClose");
  close->setToolTip(tr("Close"));
  close->setIcon(QIcon(":/Kiosko/Resources/close.png"));
  connect(close, &QToolButton::clicked, this, &QDialog::close);
  top->addWidget(close);
  layout->addLayout(top);

  auto* splitter = new QSplitter(this);
  splitter->setHandleWidth(0);
  m_left = new QImageCompareChild(splitter, source);
  m_right = new QImageCompareChild(splitter, source);
  splitter->addWidget(m_left);
  splitter->addWidget(m_right);
  layout->addWidget(splitter);

  auto* bottom = new QHBoxLayout;
  bottom->setContentsMargins(0, 0, 0, 0);
  bottom->setSpacing(0);
  bottom->addStretch();
  auto button = [&](const char* name, const QString& tip, void (QImageCompare::*slot)()) {
    auto* b = new QPushButton(this);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setFixedSize(50, 40);
    connect(b, &QPushButton::clicked, this, slot);
    bottom->addWidget(b);
  };
  auto sep = [&](const char* name) {
    auto* l = new QLabel(this);
    l->setObjectName(name);
    l->setFixedSize(10, 40);
    bottom->addWidget(l);
  };
  button("original", tr("S3"), &QImageCompare::normalSize);
  button("adapt", tr("S4"), &QImageCompare::fitScreen);
  sep("LabelSep1");
  button("ZoomIn", tr("S5"), &QImageCompare::ZoomIn);
  button("ZoomOut", tr("S6"), &QImageCompare::ZoomOut);
  sep("LabelSep2");
  button("rotate_left", tr("S7"), &QImageCompare::RotateLeft);
  button("rotate_right", tr("S8"), &QImageCompare::RotateRight);
  bottom->addStretch();
  layout->addLayout(bottom);

  // The filter sits on the panes, not on their buttons, so a left click on a pane's open or scan
  // button acts on that pane alone.
  m_left->installEventFilter(this);
  m_right->installEventFilter(this);
}

void QImageCompare::fitScreen() {
  m_left->fit();
  m_right->fit();
  update();
  m_left->update();
  m_right->update();
}
void QImageCompare::normalSize() {
  m_left->actualSize();
  m_right->actualSize();
  m_left->update();
  m_right->update();
}
void QImageCompare::ZoomIn() {
  m_left->zoomIn();
  m_right->zoomIn();
  m_left->update();
  m_right->update();
}
void QImageCompare::ZoomOut() {
  m_left->zoomOut();
  m_right->zoomOut();
  m_left->update();
  m_right->update();
}
void QImageCompare::RotateLeft() {
  m_left->rotateLeft();
  m_right->rotateLeft();
  m_left->update();
  m_right->update();
}
void QImageCompare::RotateRight() {
  m_left->rotateRight();
  m_right->rotateRight();
  m_left->update();
  m_right->update();
}

bool QImageCompare::eventFilter(QObject* watched, QEvent* event) {
  QImageCompareChild* other = watched == m_left ? m_right : watched == m_right ? m_left : nullptr;
  if (other == nullptr) return QDialog::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      // The handler is called directly, not by sending an event, so the filter is not entered
      // again for the other pane.
      other->mousePressEvent(static_cast<QMouseEvent*>(event));
      break;
    case QEvent::MouseButtonRelease:
      other->mouseReleaseEvent(static_cast<QMouseEvent*>(event));
      break;
    case QEvent::MouseMove:
      other->mouseMoveEvent(static_cast<QMouseEvent*>(event));
      break;
    case QEvent::Wheel:
      other->wheelEvent(static_cast<QWheelEvent*>(event));
      break;
    default:
      break;
  }
  // False lets the watched pane handle the event as well; true would leave just the other one
  // moving.
  return false;
}
