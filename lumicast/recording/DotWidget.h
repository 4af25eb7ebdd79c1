// The recording indicator shown at the top right of the preview while a
// recording runs.
#pragma once

#include <QWidget>

class DotWidget : public QWidget {
  Q_OBJECT
 public:
  explicit DotWidget(QWidget* parent = nullptr) : QWidget(parent) { resize(190, 30); }
};
