// The main tool bar at the bottom centre of the preview: image buttons
// only; the preview view connects each to its slot. A button that cannot
// work is drawn faded, so that it looks disabled whatever its image.
#pragma once

#include <QPushButton>
#include <QWidget>

class QViewBar : public QWidget {
  Q_OBJECT

 public:
  explicit QViewBar(QWidget* parent = nullptr);

  QPushButton* original;
  QPushButton* adapt;
  QPushButton* ZoomIn;
  QPushButton* ZoomOut;
  QPushButton* rotate_left;
  QPushButton* rotate_right;
  QPushButton* video_attributes;
  QPushButton* marking;
  QPushButton* watermark;
  QPushButton* video_recording;
  QPushButton* videoEdit;
  QPushButton* screen_recording;
  QPushButton* Compare;
  QPushButton* capture;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static void ShowEnabledState(QPushButton* button);
};
