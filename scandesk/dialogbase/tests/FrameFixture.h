// Shared by the frame's widget tests: a private program folder (with the
// user's home, config and data folders beside it, so no real settings are
// read and no Documents folder exists),
// small skin images made on demand, and answering modal boxes.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogbase/CDlg_MessageBox.h"
#include "testsupport/TempDir.h"
#include "testsupport/Waiting.h"
#include "win/paths.h"

class FrameTest : public ::testing::Test {
 protected:
  FrameTest()
      : account_("HOME", dir_.path()),
        config_("XDG_CONFIG_HOME", dir_ / "config"),
        data_("XDG_DATA_HOME", dir_ / "data"),
        runtime_("XDG_RUNTIME_DIR", dir_ / "runtime") {
    win::MakeDirectories(dir_ / "runtime");
    win::OverrideProgramFolder(dir_ / "bin");
    win::MakeDirectories(dir_ / "bin");
  }
  ~FrameTest() override { win::OverrideProgramFolder({}); }

  std::string Bin(const std::string& relative) const { return dir_ / ("bin/" + relative); }
  // The built program folder's files (skins, language and translation
  // files, recognition data) linked into the test's own, but not what the
  // program writes there.
  void LinkProgramFolder(const std::string& built) {
    for (const auto& e : std::filesystem::directory_iterator(built)) {
      const std::string name = e.path().filename().string();
      if (name == "Config.xml" || name == "vellox.log" || name.front() == '.') continue;
      std::filesystem::create_symlink(e.path(), Bin(name));
    }
  }
  // A skin image under resource/image of the program folder.
  void MakeSkin(const std::string& relative, int w, int h, QRgb color = 0xFF808080) {
    win::MakeDirectories(Bin("resource/image/" + relative.substr(0, relative.rfind('/'))));
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(color);
    img.save(QString::fromStdString(Bin("resource/image/" + relative)));
  }

  testsupport::TempDir dir_;
  testsupport::ScopedEnv account_, config_, data_, runtime_;
};

// Answers the program's message boxes as they open, in order: true presses
// OK, false Cancel. Records each box's title and message.
class BoxAnswerer {
 public:
  struct Seen {
    std::u16string title, message;
    bool twoButtons;
  };

  explicit BoxAnswerer(std::vector<bool> answers) : answers_(answers.begin(), answers.end()) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
  }
  const std::vector<Seen>& seen() const { return seen_; }

 private:
  void Poll() {
    auto* box = dynamic_cast<CDlg_MessageBox*>(QApplication::activeModalWidget());
    if (!box || box == last_ || !box->isVisible()) return;
    last_ = box;
    seen_.push_back({box->m_strTitle, box->m_strMessage, box->m_bTwoButtons});
    const bool ok = answers_.empty() ? true : answers_.front();
    if (!answers_.empty()) answers_.pop_front();
    (ok ? box->OkButton() : box->CancelButton()).click();
  }

  QTimer timer_;
  QPointer<CDlg_MessageBox> last_;
  std::deque<bool> answers_;
  std::vector<Seen> seen_;
};

// Runs `step` once the modal widget of type T is showing, from its loop.
template <class T>
void WhenModal(std::function<void(T*)> step) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, step] {
    if (auto* w = dynamic_cast<T*>(QApplication::activeModalWidget()); w && w->isVisible()) {
      timer->stop();
      timer->deleteLater();
      step(w);
    }
  });
  timer->start();
}

// Selects `files` in an open chooser. The chooser's own selection leaves its
// name field alone while that field has the focus, and accepting reads the
// field, so the names are written into it as well.
inline void SelectInChooser(QFileDialog* f, const QStringList& files) {
  QString names;
  for (const QString& file : files) names += "\"" + file + "\" ";
  f->selectFile(files.size() == 1 ? files.front() : names.trimmed());
  if (auto* field = f->findChild<QLineEdit*>("fileNameEdit"); field && field->hasFocus()) {
    QString typed;
    for (const QString& file : files) typed += "\"" + QFileInfo(file).fileName() + "\" ";
    field->setText(files.size() == 1 ? QFileInfo(files.front()).fileName() : typed.trimmed());
  }
}

// Answers the next file chooser with `files`. The chooser may clear its
// name field while its folder is still being listed, and then refuses the
// accept, so the files are chosen again on every tick until it closes.
inline void WhenFileChooser(QStringList files) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  auto seen = std::make_shared<bool>(false);
  QObject::connect(timer, &QTimer::timeout, [timer, files, seen] {
    auto* f = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!f || !f->isVisible()) {
      if (*seen) {  // answered and closed
        timer->stop();
        timer->deleteLater();
      }
      return;
    }
    *seen = true;
    SelectInChooser(f, files);
    QStringList chosen = f->selectedFiles();
    QStringList wanted = files;
    for (QString& w : wanted) w = QFileInfo(w).absoluteFilePath();
    for (QString& c : chosen) c = QFileInfo(c).absoluteFilePath();
    std::sort(chosen.begin(), chosen.end());
    std::sort(wanted.begin(), wanted.end());
    if (chosen == wanted) QMetaObject::invokeMethod(f, "accept");
  });
  timer->start();
}

inline void Spin(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Processes events until `done` holds; the limit only catches a hang.
inline bool SpinUntil(const std::function<bool()>& done, int ms = testsupport::kHangLimitMs) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}
