// The watermark settings: on/off, text, size, position (picked on a small
// copy of the picture), colour, angle (picked on a dial) and transparency.
// Every change goes to the settings store at once.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QWidget>

class WaterMark_pos : public QWidget {
  Q_OBJECT
 public:
  explicit WaterMark_pos(QWidget* parent = nullptr) : QWidget(parent) {}
  int markerX = 0;
  int markerY = 0;
  QPixmap* preview = nullptr;

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

class WaterMark_angle : public QWidget {
  Q_OBJECT
 public:
  explicit WaterMark_angle(QWidget* parent = nullptr) : QWidget(parent) {}
  float angle = 0;

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

class QWaterMarkWidget : public QDialog {
  Q_OBJECT

 public:
  QWaterMarkWidget(QWidget* parent, int frameWidth, int frameHeight);
  void setPreviewPixmap(QPixmap* pixmap);

  QCheckBox* checkBox() const { return m_check; }
  QLineEdit* textEdit() const { return m_text; }
  QComboBox* sizeBox() const { return m_size; }
  WaterMark_pos* posPicker() const { return m_pos; }
  QComboBox* colorBox() const { return m_color; }
  WaterMark_angle* anglePicker() const { return m_angle; }
  QSlider* slider() const { return m_slider; }
  QPushButton* closeButton() const { return m_close; }

 public slots:
  int getFontSize(int index);
  void check_clicked(bool state);
  void TextChanged(const QString& text);
  void boxTextSize_currentIndexChanged(int index);
  void angle_cliked();
  void pos_cliked();
  void Color_currentIndexChanged(int index);
  void sliderTransparent_valueChanged(int value);

 protected:
  // Every way out (the close button, the window's own, Esc) tells whether
  // photos will carry the watermark.
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  QFormLayout* m_form;
  QCheckBox* m_check;
  QLineEdit* m_text;
  QComboBox* m_size;
  WaterMark_pos* m_pos;
  QComboBox* m_color;
  WaterMark_angle* m_angle;
  QSlider* m_slider;
  QPushButton* m_close;
  QLabel* m_labelAfter;
  QLabel* m_labelBefore;
  int m_frameWidth;
  int m_frameHeight;
  QPixmap* m_preview = nullptr;
};
