// The screen-recording frame: a frameless, always-on-top rectangle the
// operator moves and resizes over the desktop (or sets to the whole screen
// or a preset size); its start button asks for the file and films the
// rectangle through the screen recorder.
#pragma once

#include <QColor>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

namespace lumicast {
class InputPad;
}

class QScreenRecRect : public QWidget {
  Q_OBJECT
 public:
  explicit QScreenRecRect(QWidget* parent = nullptr);
  ~QScreenRecRect() override;

  // Ends the recording: true when the recorder stopped it.
  bool stop();
  bool recording() const { return m_recording; }
  int captureHandle() const { return m_handle; }
  const QString& fileName() const { return m_fileName; }
  QPushButton* startButton() const { return m_start; }
  QPushButton* fullScreenButton() const { return m_full; }
  QPushButton* areaButton(int n) const { return n == 1 ? m_one : n == 2 ? m_two : m_three; }
  QPushButton* cancelButton() const { return m_cancel; }
  const QRect& leftGrip() const { return m_left; }
  const QRect& closeArea() const { return m_close; }

  // Tests: replaces the save-file dialog (the chosen file and the chosen
  // filter; an empty file when cancelled).
  static std::function<QString(QWidget* parent, QString* filter)>& fileChooser();

 signals:
  void close_clecked();
  void start_ScreenRec();

 public slots:
  void restoreSlot();
  void setOpacitySlot();
  void setWightColorSlot();
  void StartScreenRecord();
  void SetFullScreen();
  void CanceScreen();
  void SetOneArelScreen();
  void SetTwoArelScreen();
  void SetThreeArelScreen();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void layoutParts();
  // A press, a drag and the release, from the toolkit or from the input pad.
  void pressAt(QPoint p);
  void dragTo(QPoint p);
  void setArea(int width, int height, QPushButton* pressed);
  void showPressed(QPushButton* pressed);
  void failed(const QString& text);

  bool m_dragging = false;
  int m_pressX = 0;
  int m_pressY = 0;
  QRect m_moveArea, m_left, m_top, m_right, m_bottom, m_close;
  QRect m_startRect, m_fullRect, m_oneRect, m_twoRect, m_threeRect;
  QPushButton* m_start = nullptr;
  QPushButton* m_full = nullptr;
  QPushButton* m_one = nullptr;
  QPushButton* m_two = nullptr;
  QPushButton* m_three = nullptr;
  QPushButton* m_cancel = nullptr;
  QString m_fileName;
  QColor m_color;
  int m_handle = 0;
  bool m_recording = false;
  bool m_masked = false;  // no compositor: the window is cut to its parts
  // Cut to its parts, the frame takes presses inside through this pad.
  std::unique_ptr<lumicast::InputPad> m_pad;
};
