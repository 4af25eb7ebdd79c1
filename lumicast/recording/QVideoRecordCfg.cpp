/*
 * Builds the settings form with one list per recording choice, filled from the shared tables or
 * the recorder's microphone list and preselected from the settings store. Positions in the lists
 * are stored, not texts, so the order of each list is part of the stored format. A folder picked
 * through the chooser is stored at once, while the edited path and the lists are stored only on
 * OK.
 */
#include "recording/QVideoRecordCfg.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "recording/RecordingCalls.h"
#include "recording/VideoRecordSettings.h"
#include "settings/Folders.h"
#include "settings/settingsStore.h"

QVideoRecordCfg::QVideoRecordCfg(int frameWidth, int frameHeight, QWidget* parent)
    : QDialog(parent), m_frameWidth(frameWidth), m_frameHeight(frameHeight) {
  setMaximumWidth(400);
  auto* box = new QVBoxLayout;
  box->setSpacing(10);
  box->addStretch();
  auto* form = new QFormLayout;
  form->setSpacing(10);

  auto* pathRow = new QHBoxLayout;
  m_path = new QLineEdit(lumicast::VideoFolder());
  auto* change = new QPushButton(tr("S15"));
  connect(change, &QPushButton::clicked, this, &QVideoRecordCfg::change_clicked);
  pathRow->addWidget(m_path);
  pathRow->addWidget(change);
  form->addRow(tr("S16"), pathRow);

  m_format = new QComboBox;
  m_format->setFixedWidth(100);
  for (const char* ext : lumicast::kVideoFormats) m_format->addItem(ext);
  // A stored choice outside a list reads as its default.
  m_format->setCurrentIndex(lumicast::VideoFormatChoice());
  form->addRow(tr("S17"), m_format);

  m_size = new QComboBox;
  m_size->setFixedWidth(100);
  // A frame width of 0 leaves the list empty with index -1. For a 1280 x 720 frame the entries are
  // 1024*576, 800*450, 640*360 and 320*180.
  if (m_frameWidth != 0) {
    for (int w : lumicast::kVideoWidths)
      m_size->addItem(QString("%1*%2").arg(w).arg(lumicast::VideoHeight(w, m_frameWidth, m_frameHeight)));
    m_size->setCurrentIndex(lumicast::VideoSizeChoice());
  }
  form->addRow(tr("S18"), m_size);

  m_rate = new QComboBox;
  m_rate->setFixedWidth(100);
  for (int r : lumicast::kVideoRates) m_rate->addItem(QString("%1").arg(r));
  m_rate->setCurrentIndex(lumicast::VideoRateChoice());
  form->addRow(tr("S19"), m_rate);

  m_compress = new QComboBox;
  m_compress->setFixedWidth(100);
  // The three positions become quality 0, 2 and 4 in VideoQuality, so their order and their number
  // must stay in step with kVideoCompressions.
  m_compress->addItems({tr("S20"), tr("S21"), tr("S22")});
  m_compress->setCurrentIndex(lumicast::VideoCompressChoice());
  form->addRow(tr("S23"), m_compress);

  m_mic = new QComboBox;
  m_mic->setFixedWidth(300);
  const lumicast::VideoRecorderCalls& vx = lumicast::VideoRecorder();
  const int mics = vx.audioDevNum();
  for (int i = 0; i < mics; ++i) {
    // Cleared for each device, so a name left unfilled shows as an empty entry and the list
    // position still equals the device index.
    char name[200] = {};
    vx.audioDevName(i, name, sizeof name);
    // Ends the text even when the call fills all 200 bytes; fromUtf8 reads up to the terminator.
    name[sizeof name - 1] = '\0';
    m_mic->addItem(QString::fromUtf8(name));
  }
  // ReadChoice writes its fallback over an index outside the list. Without the test, opening the
  // dialog with no microphone connected would replace the stored choice with 0.
  if (mics > 0) m_mic->setCurrentIndex(lumicast::ReadChoice("video_mic", mics, 0));
  form->addRow(tr("S24"), m_mic);

  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton(tr("S25"));
  auto* cancel = new QPushButton(tr("S26"));
  connect(ok, &QPushButton::clicked, this, &QVideoRecordCfg::ok_clicked);
  connect(cancel, &QPushButton::clicked, this, &QVideoRecordCfg::cancel_clicked);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  form->addRow(buttons);

  box->addLayout(form);
  box->addStretch();
  // Hands the layouts to the dialog, which becomes the parent of the widgets made above without
  // one and deletes them.
  setLayout(box);
}

// Empty until something is assigned through the reference; change_clicked then uses Qt's own
// dialog.
std::function<QString(QWidget*, const QString&)>& QVideoRecordCfg::folderChooser() {
  static std::function<QString(QWidget*, const QString&)> chooser;
  return chooser;
}

void QVideoRecordCfg::change_clicked() {
  // The chooser opens at the folder shown, else in Documents.
  QString start = QDir::cleanPath(m_path->text().trimmed());
  // isDir alone would accept a relative path that happens to exist under the working directory.
  if (!QFileInfo(start).isAbsolute() || !QFileInfo(start).isDir()) start = lumicast::DocumentsFolder();
  const QString folder =
      folderChooser() ? folderChooser()(this, start)
                      : QFileDialog::getExistingDirectory(
                            this, tr("Open Directory"), start,
                            QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
  if (folder.isEmpty()) return;
  m_path->setText(folder);
  settingsStore()->setValue("video_path", folder);
}

void QVideoRecordCfg::ok_clicked() {
  QSettings* s = settingsStore();
  // Stored as typed; ReadFolder trims it and falls back to Documents for an unusable value at the
  // next reading.
  s->setValue("video_path", m_path->text());
  // A list without a choice (no camera size, no microphone) writes nothing.
  const std::pair<const char*, QComboBox*> choices[] = {{"video_format", m_format}, {"video_Size", m_size},
                                                         {"video_Rate", m_rate},     {"video_Compress", m_compress},
                                                         {"video_mic", m_mic}};
  for (const auto& [key, combo] : choices)
    if (combo->currentIndex() >= 0) s->setValue(key, combo->currentIndex());
  accept();
}

void QVideoRecordCfg::cancel_clicked() { reject(); }
