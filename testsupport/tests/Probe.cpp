// Cases the test set-up is checked with; SetUp_test.cpp runs each alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

TEST(Probe, UnansweredMessageBox) {
  QMessageBox::warning(nullptr, "Probe box", "Nobody answers this box.");
}

TEST(Probe, UnansweredDialog) {
  QDialog dialog;
  dialog.setWindowTitle("Probe dialog");
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel("A dialog waiting for a person."));
  // A widget that paints its own text is named by its accessible name.
  auto* painted = new QWidget;
  painted->setAccessibleName("Painted caption");
  layout->addWidget(painted);
  dialog.exec();
}

TEST(Probe, BoxAnsweredByTheTest) {
  QTimer::singleShot(300, [] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
  });
  QMessageBox::information(nullptr, "Probe box", "Answered from a timer.");
}

// Prints where the account is and leaves a file in each of its folders.
TEST(Probe, Account) {
  for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"})
    std::printf("%s=%s\n", name, std::getenv(name));
  std::printf("CWD=%s\n", std::filesystem::current_path().c_str());
  const std::filesystem::path home = std::getenv("HOME");
  EXPECT_TRUE(std::filesystem::is_empty(home));
  EXPECT_FALSE(std::filesystem::exists(home / "Documents"));
  std::ofstream(home / "left-in-home.txt") << "x";
  std::ofstream("left-in-cwd.txt") << "x";
}

}  // namespace
