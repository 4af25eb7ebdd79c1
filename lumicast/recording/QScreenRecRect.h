// The screen-recording frame: the operator places it over the screen and
// starts the recording from it.
#pragma once

#include <QWidget>

class QScreenRecRect : public QWidget {
  Q_OBJECT
 public:
  explicit QScreenRecRect(QWidget* parent = nullptr) : QWidget(parent) {}
  // Ends a recording under way.
  void stop() {}

 signals:
  void close_clecked();
  void start_ScreenRec();
};
