// The recording indicator shown at the top right of the preview while a
// camera recording runs: a red dot blinking once a second and the time
// elapsed. A QElapsedTimer keeps the time, so it runs past 24 hours.
#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <functional>

class DotWidget : public QWidget {
  Q_OBJECT
 public:
  explicit DotWidget(QWidget* parent = nullptr);

  // Restarts the time.
  void start();
  // "hh:mm:ss", the hours at least two digits.
  static QString elapsedText(qint64 ms);
  // Tests: milliseconds since the start come from `clock` instead.
  void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  qint64 elapsed() const;

  QElapsedTimer m_time;
  std::function<qint64()> m_clock;
};
