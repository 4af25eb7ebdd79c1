// The frameless main window's title bar: icon, title, minimise,
// maximise/restore and close. It watches the window (installed as its event
// filter) to follow its title, icon and state.
#pragma once

#include <QLabel>
#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <QWidget>

class QTitleBar : public QWidget {
  Q_OBJECT

 public:
  explicit QTitleBar(QWidget* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private slots:
  void onClicked();

 private:
  void updateMaximize();

  QPushButton* m_pMinimizeButton;
  QPushButton* m_pMaximizeButton;
  QPushButton* m_pCloseButton;
  QPushButton* m_pHelpButton;
  QLabel* m_pIconLabel;
  QLabel* m_pTitleLabel;
  QRect m_restoreGeometry;
  bool m_maximized = false;
  // Fallback drag when the platform has no system move loop: the press
  // point relative to the window's top left.
  bool m_dragging = false;
  QPoint m_dragOffset;
};
