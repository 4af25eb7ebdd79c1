// Start-up: the language, one instance, the main window and its title bar.
#include <QDir>
#include <QMouseEvent>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QScreen>

#include "app/Kiosko.h"
#include "app/Language.h"
#include "app/QTitleBar.h"
#include "testsupport/Waiting.h"
#include "tests/BoothFixture.h"
#include "win/namedlock.h"
#include "win/registry.h"

namespace {

using lumicast::UiLanguage;

// The tests cover the language read from the registry file, a second process that gives way to the
// first, and a window driven in this process by clicks and hand-made mouse events. WriteLanguage
// rewrites the registry file for a case, and TearDown removes it so that no later test inherits a
// language. The window tests call Spin() after an action, before they read the geometry that it
// leaves.
class StartupTest : public BoothTest {
 protected:
  void WriteLanguage(const char* value) {
    const QString path = QString::fromStdString(win::RegistryFilePath());
    // QFile::open creates the file but not its folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed ASSERT leaves this helper only; the test that called it goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray("[HKEY_CURRENT_USER\\Software\\Vellox\\Vellox Book Scanner]\nLanguage=") + value + "\n");
  }
  void TearDown() override {
    QFile::remove(QString::fromStdString(win::RegistryFilePath()));
    BoothTest::TearDown();
  }
};

TEST_F(StartupTest, LanguageFollowsTheRegistryValueIgnoringCase) {
  struct Case {
    const char* value;
    UiLanguage language;
  } cases[] = {{"ENGLISH", UiLanguage::English}, {"english", UiLanguage::English},
               {"ChineseSimple", UiLanguage::Chinese}, {"chinese", UiLanguage::Chinese},
               {"", UiLanguage::Chinese}, {"French", UiLanguage::Chinese}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    WriteLanguage(c.value);
    // The value comes back as written, so ignoring case is ChooseLanguage's work. The empty and
    // the unknown value both end as Chinese.
    EXPECT_EQ(lumicast::ReadRegistryLanguage(), QString(c.value));
    EXPECT_EQ(lumicast::ChooseLanguage(lumicast::ReadRegistryLanguage()), c.language);
  }
  QFile::remove(QString::fromStdString(win::RegistryFilePath()));
  EXPECT_EQ(lumicast::ReadRegistryLanguage(), QString());
}

TEST_F(StartupTest, ASecondStartExitsAtOnceWithoutAWindow) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  QProcess first;
  first.setProcessEnvironment(env);
  first.start(LUMICAST_BIN, QStringList());
  ASSERT_TRUE(first.waitForStarted(testsupport::kHangLimitMs));
  // The first instance holds the instance lock before it builds its window.
  const std::string lock = win::NamedLockPath("Lumicast.exe");
  // The wait also ends when the first instance dies, so the next assertion can report its error
  // output instead of a timeout. The second start has to come after the lock is held, or it might
  // become the running instance itself.
  ASSERT_TRUE(testsupport::WaitUntil([&] {
    return testsupport::HoldsFlock(first.processId(), lock) || first.state() != QProcess::Running;
  }));
  ASSERT_EQ(first.state(), QProcess::Running) << first.readAllStandardError().toStdString();
  QProcess second;
  second.setProcessEnvironment(env);
  second.start(LUMICAST_BIN, QStringList());
  // How soon it ends is a benchmark's figure; here only that it ends.
  ASSERT_TRUE(second.waitForFinished(testsupport::kHangLimitMs));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(first.state(), QProcess::Running);
  // The first instance would run on by itself; waiting after the kill lets the process end before
  // its QProcess is destroyed.
  first.kill();
  first.waitForFinished(testsupport::kHangLimitMs);
}

TEST_F(StartupTest, TheWindowIsFramelessWithItsTitleAndMinimumSize) {
  Kiosko window;
  window.show();
  Spin();
  EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(window.minimumSize(), QSize(1000, 600));
  EXPECT_EQ(window.windowTitle(), "S1");
  auto* title = window.findChild<QLabel*>("titleLabel");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), "S1");
  window.setWindowTitle("Booth");
  // The label must follow later calls of setWindowTitle, not just show the title it was built
  // with.
  EXPECT_EQ(title->text(), "Booth");
}

TEST_F(StartupTest, MaximiseTakesTheAvailableAreaAndRestoreGivesTheGeometryBack) {
  Kiosko window;
  window.setMinimumSize(200, 200);  // the test screen may be smaller than the window
  window.setGeometry(120, 140, 500, 300);
  window.show();
  Spin();
  const QRect before = window.geometry();
  auto* maximize = window.findChild<QPushButton*>("maximizeButton");
  ASSERT_NE(maximize, nullptr);
  maximize->click();
  Spin();
  EXPECT_EQ(window.geometry(), QGuiApplication::primaryScreen()->availableGeometry());
  // A click on the button leaves "maximize" and S14, while showMaximized() further down gives
  // "restore" and S13, so the two ways of filling the screen are told apart.
  EXPECT_EQ(maximize->property("maximizeProperty").toString(), "maximize");
  EXPECT_EQ(maximize->toolTip(), "S14");
  maximize->click();
  Spin();
  EXPECT_EQ(window.geometry(), before);
  window.showMaximized();
  Spin();
  EXPECT_EQ(maximize->property("maximizeProperty").toString(), "restore");
  EXPECT_EQ(maximize->toolTip(), "S13");
}

TEST_F(StartupTest, DraggingTheTitleBarMovesTheWindowWithoutASystemMoveLoop) {
  Kiosko window;
  window.setMinimumSize(200, 200);
  window.setGeometry(50, 60, 400, 300);
  window.show();
  Spin();
  QWidget* bar = window.findChild<QTitleBar*>();
  ASSERT_NE(bar, nullptr);
  // Taken before the drag, because the bar moves with the window and mapping the same point later
  // would give another global position.
  const QPoint from = bar->mapToGlobal(QPoint(100, 10));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 10), from, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(bar, &press);
  // For a move, Qt names no button as the cause but reports the left one as held.
  QMouseEvent move(QEvent::MouseMove, QPointF(130, 30), from + QPoint(30, 20), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(bar, &move);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(130, 30), from + QPoint(30, 20), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(bar, &release);
  Spin();
  // The mouse went 30 right and 20 down: 50 + 30 and 60 + 20.
  EXPECT_EQ(window.pos(), QPoint(80, 80));
  // A double click neither maximises nor restores.
  QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(100, 10), from, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(bar, &twice);
  Spin();
  EXPECT_EQ(window.size(), QSize(400, 300));
}

}  // namespace
