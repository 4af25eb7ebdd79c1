// The main window: the frameless title bar above the camera preview.
#pragma once

#include <QWidget>

class QVideoView;

class Kiosko : public QWidget {
  Q_OBJECT

 public:
  explicit Kiosko(QWidget* parent = nullptr);
  ~Kiosko() override;

  QVideoView* view() const { return m_pView; }

 private:
  QVideoView* m_pView = nullptr;
};
