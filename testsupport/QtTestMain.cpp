// The entry of every widget test program: a fresh account for the process
// (made before Qt first looks at HOME and the XDG folders), the same
// devices, locale and time zone on every machine, one QApplication drawing
// off screen, and a watch that fails a test whose message box or dialog
// nobody answers.
#include <gtest/gtest.h>

#include <QApplication>

#include "testsupport/ModalWatch.h"
#include "testsupport/TestAccount.h"

namespace {

// Each test starts the grace time afresh.
class ResetWatch : public ::testing::EmptyTestEventListener {
 public:
  explicit ResetWatch(testsupport::ModalWatch& watch) : watch_(watch) {}
  void OnTestStart(const ::testing::TestInfo&) override { watch_.Reset(); }

 private:
  testsupport::ModalWatch& watch_;
};

}  // namespace

int main(int argc, char** argv) {
  testsupport::TestAccount account;
  testsupport::UseTestMachine();
  // Test discovery runs the program without the test's environment.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int result = 1;
  {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    testsupport::ModalWatch watch;
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetWatch(watch));
    result = RUN_ALL_TESTS();
  }
  return result;
}
