// The camera recording's settings dialog: folder, format, size, rate,
// compression and microphone, kept in the settings store.
#pragma once

#include <QDialog>
#include <functional>

class QComboBox;
class QLineEdit;

class QVideoRecordCfg : public QDialog {
  Q_OBJECT
 public:
  QVideoRecordCfg(int frameWidth, int frameHeight, QWidget* parent = nullptr);

  QLineEdit* pathEdit() const { return m_path; }
  QComboBox* formatCombo() const { return m_format; }
  QComboBox* sizeCombo() const { return m_size; }
  QComboBox* rateCombo() const { return m_rate; }
  QComboBox* compressCombo() const { return m_compress; }
  QComboBox* micCombo() const { return m_mic; }

  // Tests: replaces the folder chooser (the chosen folder, empty when
  // cancelled).
  static std::function<QString(QWidget* parent, const QString& start)>& folderChooser();

 public slots:
  void change_clicked();
  void ok_clicked();
  void cancel_clicked();

 private:
  int m_frameWidth;
  int m_frameHeight;
  QLineEdit* m_path = nullptr;
  QComboBox* m_format = nullptr;
  QComboBox* m_size = nullptr;
  QComboBox* m_rate = nullptr;
  QComboBox* m_compress = nullptr;
  QComboBox* m_mic = nullptr;
};
