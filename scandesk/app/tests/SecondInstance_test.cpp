// A second start of the program ends at once, without touching the running
// instance's settings.
#include <sys/stat.h>

#include <QElapsedTimer>
#include <QProcess>
#include <filesystem>

#include "app/InstanceChannel.h"
#include "dialogbase/tests/FrameFixture.h"
#include "testsupport/Waiting.h"

namespace {

class SecondInstanceTest : public FrameTest {
 protected:
  // A copy of the program with its libraries, so its program folder is ours.
  std::string InstallProgram() {
    namespace fs = std::filesystem;
    const fs::path built(SCANDESK_BIN);
    for (const auto& entry : fs::directory_iterator(built.parent_path()))
      if (entry.path().extension() == ".so") fs::copy_file(entry.path(), Bin(entry.path().filename()));
    fs::copy_file(built, Bin("scandesk"));
    return Bin("scandesk");
  }
  QProcessEnvironment Env() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
  }
};

TEST_F(SecondInstanceTest, SecondStartExitsAtOnceAndWritesNothing) {
  const QString program = QString::fromStdString(InstallProgram());
  QProcess first;
  first.setProcessEnvironment(Env());
  first.start(program, QStringList());
  ASSERT_TRUE(first.waitForStarted(testsupport::kHangLimitMs));
  // The first instance listens, then shows its splash and launcher.
  const std::string socket = InstanceChannel::SocketPath(kInstanceName);
  QElapsedTimer wait;
  wait.start();
  while ((!std::filesystem::exists(socket) || !win::FileExists(Bin("Config.xml"))) &&
         wait.elapsed() < testsupport::kHangLimitMs && first.state() == QProcess::Running)
    Spin(20);
  ASSERT_TRUE(std::filesystem::exists(socket)) << socket << "\n" << first.readAllStandardError().toStdString();
  ASSERT_TRUE(win::FileExists(Bin("Config.xml"))) << "the launcher writes the default file";
  const std::string settings = testsupport::ReadFile(Bin("Config.xml"));

  QProcess second;
  second.setProcessEnvironment(Env());
  second.start(program, QStringList());
  // How soon it ends is a benchmark's figure; here only that it ends.
  ASSERT_TRUE(second.waitForFinished(testsupport::kHangLimitMs));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(first.state(), QProcess::Running);
  EXPECT_EQ(testsupport::ReadFile(Bin("Config.xml")), settings);

  first.kill();
  first.waitForFinished(testsupport::kHangLimitMs);
}

}  // namespace
