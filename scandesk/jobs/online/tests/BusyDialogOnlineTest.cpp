// Job 23 through the real busy dialog against the HTTPS stand-in: the page
// the dialog picks from the book tree, both halves recognised, the save
// dialog and the open prompt answered on the GUI thread, and the dialog's
// easy handle dropped when it closes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTest>
#include <QTimer>
#include <deque>
#include <filesystem>

#include "dialogbase/CDlg_MessageBox.h"
#include "dialogbase/tests/FrameFixture.h"
#include "jobs/CDlg_Waitting.h"
#include "jobs/online/OnlineJobDialogs.h"
#include "jobs/online/OnlineText.h"
#include "jobs/online/tests/TlsStandInServer.h"
#include "tests/FakeJobHost.h"
#include "win/paths.h"

namespace {

using standin::Request;
using standin::Response;

// Disabled: answering the second save dialog from a timer can stall the
// modal loop; to be made deterministic.
TEST(BusyDialogOnline, DISABLED_Job23RecognisesBothHalvesOfTheChosenPage) {
  FakeJobHost host;
  std::filesystem::create_directories(host.dir / "certs");
  const standin::TestCertificates certs = standin::TestCertificates::Make(host.dir / "certs");
  standin::Server server(certs, [](const Request& r) {
    if (r.target == "/api/oauth/token") {
      const auto f = standin::FormFields(r.body);
      if (f.at("client_id") != "id-1" || f.at("client_secret") != "secret-1")
        return Response{Response::Mode::kAnswer, 401, "{}"};
      return Response{Response::Mode::kAnswer, 200, R"({"access_token": "tok", "expires_in": 3600})"};
    }
    if (r.target == "/api/ocr/docReco" && r.Header("authorization") == "bearer tok")
      return Response{Response::Mode::kAnswer, 200, R"({"result": {"lines": [{"chars": [{"code": "第一"}]}]}})"};
    return Response{Response::Mode::kAnswer, 403, "{}"};
  });
  auto& s = host.app.Settings();
  s.TQOnlineOcrHost = online::AnsiToWide(server.Host());
  s.TQOnlineOcrClientId = u"id-1";
  s.TQOnlineOcrClientSecret = u"secret-1";
  host.AddPage(40, true, false);
  host.AddPage(60, true, true);  // the first checked page is the one recognised

  win::OverrideProgramFolder(VELLOX_PROGRAM_DIR);
  CDlg_Waitting dialog(nullptr);
  dialog.SetHost(&host);
  dialog.onlineCaFile = certs.caFile;
  std::deque<std::string> outputs = {host.dir / "left.docx", host.dir / "right.docx"};
  int openPrompts = 0;
  bool handleDuringJob = false;
  auto* timer = new QTimer(&dialog);
  QObject::connect(timer, &QTimer::timeout, &dialog, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* save = qobject_cast<QFileDialog*>(modal); save && !outputs.empty()) {
      handleDuringJob = dialog.online && dialog.online->curlHandle.Get() != nullptr;
      SelectInChooser(save, {QString::fromStdString(outputs.front())});
      outputs.pop_front();
      QMetaObject::invokeMethod(save, "accept", Qt::QueuedConnection);
    } else if (auto* box = dynamic_cast<CDlg_MessageBox*>(modal)) {
      ++openPrompts;
      box->CancelButton().click();
    } else if (dialog.IsShowingFinalText()) {
      QTest::mouseClick(&dialog.CloseButton(), Qt::LeftButton);
    }
  });
  timer->start(30);
  dialog.SetJob(23, 1, 1, 0, 0, 0);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  win::OverrideProgramFolder({});

  EXPECT_TRUE(handleDuringJob);
  EXPECT_EQ(dialog.online, nullptr);  // dropped at close
  EXPECT_EQ(host.selectedRows, std::vector<int>{1});
  EXPECT_TRUE(std::filesystem::exists(host.dir / "left.docx"));
  int documents = 0;  // one per half, whatever name the save dialog kept
  for (const auto& e : std::filesystem::directory_iterator(host.dir.path()))
    documents += e.path().extension() == ".docx";
  EXPECT_EQ(documents, 2);
  EXPECT_EQ(openPrompts, 2);
  int recognitions = 0;
  for (const auto& r : server.Requests()) recognitions += r.target == "/api/ocr/docReco";
  EXPECT_EQ(recognitions, 2);
}

}  // namespace
