// With a CUPS scheduler running and a cups-pdf queue installed, a print
// through the dialog with another paper and orientation leaves the queue's
// defaults as they were: they go with the job only. Skipped otherwise.
#include <QTest>
#include <chrono>
#include <regex>
#include <sstream>
#include <thread>

#include "PrintFixture.h"
#include "win/messagebox.h"
#include "testsupport/Waiting.h"

namespace {

// The first queue printing through the cups-pdf back end, or "".
std::string CupsPdfQueue() {
  std::istringstream lines(Shell("lpstat -v 2>/dev/null"));
  const std::regex device("^device for (.+): cups-pdf:/.*$");
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_match(line, m, device)) return m[1];
  }
  return "";
}

// The queue's defaults as a user sees them, without the state values that
// change with every job.
std::string Defaults(const std::string& queue, const std::string& home) {
  const std::string options =
      std::regex_replace(Shell("lpoptions -p '" + queue + "' 2>&1"),
                         std::regex("(printer-state[a-z-]*|marker-change-time|printer-state-change-time)=\\S+"), "");
  return options + Shell("lpoptions -p '" + queue + "' -l 2>&1") + testsupport::ReadFile(home + "/.cups/lpoptions") +
         testsupport::ReadFile("/etc/cups/lpoptions");
}

int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

using PrintToCups = PrintTest;

TEST_F(PrintToCups, APrintLeavesTheQueuesDefaults) {
  if (Shell("lpstat -r 2>&1").find("scheduler is running") == std::string::npos)
    GTEST_SKIP() << "no CUPS scheduler is running";
  const std::string queue = CupsPdfQueue();
  if (queue.empty()) GTEST_SKIP() << "no cups-pdf queue is installed";
  const std::string before = Defaults(queue, dir_.path());
  const int jobsDone = Lines(Shell("lpstat -W completed -o '" + queue + "' 2>/dev/null"));

  auto dlg = Open(MakeImage("page.png", 800, 600));
  QComboBox* printers = dlg->Combo(1017);
  printers->setCurrentIndex(printers->findText(QString::fromStdString(queue)));
  ASSERT_EQ(printers->currentText().toStdString(), queue);
  Choose(*dlg, 1018, 0);  // A3
  QTest::mouseClick(&dlg->LandscapeRadio(), Qt::LeftButton);
  const SIZE px = dlg->GetPaperSizePixels();
  EXPECT_GT(px.cx, px.cy);
  dlg->OnPrint();
  ASSERT_EQ(dlg->result(), IDOK);

  // The job goes through the queue before its defaults are read again.
  testsupport::WaitUntil([&] { return Shell("lpstat -o '" + queue + "' 2>/dev/null").empty(); });
  EXPECT_EQ(Lines(Shell("lpstat -W completed -o '" + queue + "' 2>/dev/null")), jobsDone + 1);
  EXPECT_EQ(Defaults(queue, dir_.path()), before);
}

}  // namespace
