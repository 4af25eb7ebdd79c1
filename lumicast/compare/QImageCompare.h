// Two pictures side by side, from the camera or from files; buttons and the
// mouse act on both panes at once.
#pragma once

#include <QDialog>
#include <QImage>
#include <QMatrix>
#include <QPixmap>
#include <QToolButton>
#include <QWidget>
#include <functional>

// The camera picture as the view shows it, turned with it; null before the
// first frame.
using ShownFrameSource = std::function<QImage()>;

class QImageCompareChild : public QWidget {
  Q_OBJECT

 public:
  QImageCompareChild(QWidget* parent, ShownFrameSource source);

  void setPicture(const QPixmap& pixmap);
  void fit();
  void actualSize();
  void zoomIn();
  void zoomOut();
  void rotateLeft();
  void rotateRight();

  const QMatrix& paneMatrix() const { return m_matrix; }
  const QPixmap& picture() const { return m_picture; }
  QToolButton* scanButton() const { return m_scan; }
  QToolButton* openButton() const { return m_open; }

  // The file chooser of open(); tests replace it. Returns the files chosen.
  using FileChooser = QStringList (*)(QWidget* parent);
  static void setFileChooser(FileChooser chooser);

 public slots:
  void scan();
  void open();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

  friend class QImageCompare;

 private:
  void fitWith(double halfW, double halfH);
  void zoomBy(double factor);
  void rotateBy(double degrees);

  QMatrix m_matrix;
  QPixmap m_picture;
  QToolButton* m_scan;
  QToolButton* m_open;
  ShownFrameSource m_source;
  int m_pressX = 0;
  int m_pressY = 0;
  bool m_pressed = false;
};

class QImageCompare : public QDialog {
  Q_OBJECT

 public:
  QImageCompare(QWidget* parent, ShownFrameSource source);
  QImageCompareChild* leftPane() const { return m_left; }
  QImageCompareChild* rightPane() const { return m_right; }

 public slots:
  void fitScreen();
  void normalSize();
  void ZoomIn();
  void ZoomOut();
  void RotateLeft();
  void RotateRight();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QImageCompareChild* m_left;
  QImageCompareChild* m_right;
};
