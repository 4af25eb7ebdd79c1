// The tests' own account: HOME (and with it Documents and Kiosko.ini) lies
// in a temporary folder made before the settings store is first used. The
// runtime sees the virtual camera alone, whatever cameras the machine has.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "testsupport/TempDir.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  testsupport::TempDir home;
  setenv("HOME", home.path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", home.path().c_str(), 1);
  setenv("VX_CAMERA", "test", 1);
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
