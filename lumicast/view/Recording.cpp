// The view's recordings: the camera recording through the runtime's
// recorder (with its settings dialog and indicator) and the screen
// recording through its frame.
#include <QDateTime>
#include <QPushButton>
#include <cstring>

#include "app/Messages.h"
#include "recording/DialogRunner.h"
#include "recording/DotWidget.h"
#include "recording/QScreenRecRect.h"
#include "recording/QVideoRecordCfg.h"
#include "recording/RecordingCalls.h"
#include "recording/VideoRecordSettings.h"
#include "settings/Folders.h"
#include "settings/settingsStore.h"
#include "view/QVideoView.h"
#include "view/QViewBar.h"
#include "view/ViewTransform.h"

using lumicast::VideoRecorder;

namespace {
constexpr int kFocus = 7;
constexpr int kCurrent = 5;
}  // namespace

// The click has already flipped the button, so a path that leaves no recording running must
// uncheck it again; finishVideoRecording does so for the stop.
void QVideoView::video_recording_clicked(bool on) {
  QPushButton* button = m_pViewBar->video_recording;
  if (m_currentDevice == 0) {
    button->setChecked(false);
    return;
  }
  if (on) {
    if (!startVideoRecording()) button->setChecked(false);
    return;
  }
  if (m_videoRecording) finishVideoRecording(true);
}

// Returns true only once the recorder runs, the flag is set and the indicator shows. Every other
// way out, a cancelled dialog included, leaves m_videoRecording as it was, and a recorder created
// by then stays in m_recorder for the next start to destroy.
bool QVideoView::startVideoRecording() {
  const lumicast::VideoRecorderCalls& vx = VideoRecorder();
  if (vx.init() != 0) {
    lumicast::InfoBox(this, tr("S32"), tr("S33"));
    return false;
  }
  // Only the latest recorder is kept: the one before goes first.
  if (m_recorder != 0) {
    vx.destroy(m_recorder);
    m_recorder = 0;
  }
  m_recorder = vx.create();
  if (m_recorder == 0) {
    lumicast::InfoBox(this, tr("S34"), tr("S35"));
    return false;
  }
  {
    // The block ends the dialog's life before the set-up; the choices are then read through the
    // settings functions, not from the dialog.
    QVideoRecordCfg dialog(m_width, m_height, this);
    dialog.setWindowTitle(tr("S36"));
    dialog.setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    if (lumicast::RunDialog(dialog) != QDialog::Accepted) return false;
  }
  m_showRect = QRect(0, 0, -1, -1);

  QSettings* s = settingsStore();
  const QString folder = lumicast::VideoFolder();
  // A box that cannot prepare the file names it and the reason.
  auto failed = [this, &folder](const QString& path, QString reason) {
    if (reason.isEmpty()) reason = lumicast::WriteProblem(folder);
    lumicast::InfoBox(this, tr("S37"), tr("S38") + "\n" + path + (reason.isEmpty() ? QString() : "\n" + reason));
  };
  // An empty text from MakeFolder means success; anything else is the reason to show.
  if (const QString problem = lumicast::MakeFolder(folder); !problem.isEmpty()) {
    failed(folder, problem);
    return false;
  }
  const int format = lumicast::VideoFormatChoice();
  const QString file = lumicast::VideoFileName(folder, format, QDateTime::currentDateTime());
  const QSize size = lumicast::VideoSize(lumicast::VideoSizeChoice(), m_width, m_height);
  const int rate = lumicast::VideoRate(lumicast::VideoRateChoice());

  VideoCaptureParams params;
  params.audioDevice = s->value("video_mic", 0).toInt();
  params.frameRate = rate;
  params.reserved268 = lumicast::VideoQuality(lumicast::VideoCompressChoice());
  params.width = size.width();
  params.height = size.height();
  params.reserved280 = 1;
  params.window = static_cast<int32_t>(window()->internalWinId());
  // The path keeps '/': '\' is a name character here. A path the record
  // cannot hold is refused before the runtime sees it.
  const QByteArray path = file.toUtf8();
  // The limit counts UTF-8 bytes, not characters: an "é" takes two, so a path can be refused
  // though it looks short enough.
  if (path.size() > lumicast::kMaxRecordPath) {
    failed(file, QScreenRecRect::tr("The file path is too long for a recording."));
    return false;
  }
  std::memcpy(params.path, path.constData(), static_cast<size_t>(path.size()));

  vx.removeAllSources(m_recorder);
  vx.addSource(m_recorder, m_currentDevice, 0, 0, size.width(), size.height(), 255, 255);
  // Turns of either sign come down to positive degrees: one turn back, -1, is the same as three
  // forward and gives 270.
  switch (rotation()) {
    case 1:
    case -3:
      vx.rotateSource(m_recorder, m_currentDevice, 90);
      break;
    case 2:
    case -2:
      vx.rotateSource(m_recorder, m_currentDevice, 180);
      break;
    case 3:
    case -1:
      vx.rotateSource(m_recorder, m_currentDevice, 270);
      break;
    default:
      break;
  }
  if (vx.preCap(m_recorder, &params) != 0) {
    // Without a reason from the folder, the settings the recorder refused.
    QString reason = lumicast::WriteProblem(folder);
    if (reason.isEmpty())
      reason = tr("The recorder could not make a %1 file of %2 × %3 pixels at %4 frames a second.")
                   .arg(lumicast::kVideoFormats[format])
                   .arg(size.width())
                   .arg(size.height())
                   .arg(rate);
    failed(file, reason);
    return false;
  }
  if (vx.start(m_recorder) != 0) {
    lumicast::InfoBox(this, tr("S39"), tr("S40"));
    return false;
  }
  // Set only after start succeeds, because finishVideoRecording does nothing without it.
  m_videoRecording = true;
  m_pDot->start();
  m_pDot->show();
  return true;
}

// Stops the recording if one runs and returns at once otherwise. With report false, neither the
// success nor the failure box appears.
void QVideoView::finishVideoRecording(bool report) {
  if (!m_videoRecording || m_recorder == 0) return;
  const lumicast::VideoRecorderCalls& vx = VideoRecorder();
  // Reads the kFocus value and writes the same value back before the stop; without a device there
  // is no handle to ask.
  if (m_currentDevice != 0)
    vx.setCameraControl(m_currentDevice, kFocus, vx.getCameraControl(m_currentDevice, kFocus, kCurrent), 1);
  const int result = vx.stop(m_recorder);
  m_pViewBar->video_recording->setChecked(false);
  // After a failed stop m_videoRecording stays true, so a later call can try the stop again.
  if (result != 0) {
    if (report) lumicast::InfoBox(this, tr("S44"), tr("S45"));
    return;  // the indicator stays: the recording may still run
  }
  m_videoRecording = false;
  m_pDot->hide();
  if (report) lumicast::InfoBox(this, tr("S41"), tr("S42") + lumicast::VideoFolder(), tr("S43"));
}

// ---- screen recording ----

void QVideoView::screen_recording_clicked(bool on) {
  if (on) {
    delete m_pScreenRec;
    // Without a parent the frame is a window of its own, and this class has to delete it.
    m_pScreenRec = new QScreenRecRect(nullptr);
    // The bar stays disabled until the frame reports a start or a close, so its buttons take no
    // clicks in between.
    m_pViewBar->setEnabled(false);
    connect(m_pScreenRec, &QScreenRecRect::close_clecked, this, &QVideoView::screen_recording_close_clecked);
    connect(m_pScreenRec, &QScreenRecRect::start_ScreenRec, this, &QVideoView::start_ScreenRec);
    m_pScreenRec->show();
  } else if (m_pScreenRec != nullptr) {
    // Result and file name are taken while the frame still exists, for the box shown after the
    // delete.
    const bool stopped = m_pScreenRec->stop();
    const QString file = m_pScreenRec->fileName();
    m_pScreenRec->close();
    // Deleting the frame frees its capture handle.
    delete m_pScreenRec;
    m_pScreenRec = nullptr;
    if (stopped)
      lumicast::InfoBox(this, tr("S46"), tr("S47") + "\n" + file);
    else
      lumicast::InfoBox(this, tr("S46"), QScreenRecRect::tr("The screen recording could not be saved."));
  }
}

// Called from the frame's own signal, so the frame is left to deleteLater: deleting it here would
// destroy the sender while its code still runs. The pointer is cleared at once so that nothing
// here uses the frame meanwhile.
void QVideoView::screen_recording_close_clecked() {
  m_pViewBar->setEnabled(true);
  m_pViewBar->screen_recording->setChecked(false);
  if (m_pScreenRec != nullptr) {
    m_pScreenRec->deleteLater();
    m_pScreenRec = nullptr;
  }
}

// Enabled again so that the checked button can be clicked a second time, which stops the
// recording.
void QVideoView::start_ScreenRec() { m_pViewBar->setEnabled(true); }

// Ends a screen recording without a message box of its own and, unlike the close slot, leaves the
// bar and its button alone.
void QVideoView::finishScreenRecording() {
  if (m_pScreenRec == nullptr) return;
  m_pScreenRec->stop();
  delete m_pScreenRec;  // its destructor ends the capture handle
  m_pScreenRec = nullptr;
}
