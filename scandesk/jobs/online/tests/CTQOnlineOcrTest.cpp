// The login dialog: Enter and Escape make no request, a registration ends
// it with OK and a failed one with Cancel, the SMS request keeps it open.
// The jobs run through the online client against the HTTPS stand-in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QElapsedTimer>
#include <QTimer>
#include <filesystem>
#include <thread>

#include "config/CAppData.h"
#include "jobs/CTQOnlineOcr.h"
#include "dialogbase/CDlg_MessageBox.h"
#include "jobs/online/OnlineJobDialogs.h"
#include "jobs/online/OnlineJobs.h"
#include "jobs/online/OnlineText.h"
#include "jobs/online/tests/TlsStandInServer.h"
#include "testsupport/TempDir.h"
#include "win/messagebox.h"
#include "win/paths.h"

namespace {

using standin::Request;
using standin::Response;

// Keeps the messages for the tests to compare and answers every question as if the operator had
// cancelled.
class NoUi : public online::OnlineJobUi {
 public:
  void SystemMessage(const std::u16string& text) override { messages.push_back(text); }
  void ImageMissing() override {}
  void FileInUse() override {}
  std::optional<std::string> AskOutputFile(const std::u16string&) override { return std::nullopt; }
  bool AskOpenResult() override { return false; }
  std::vector<std::u16string> messages;
};

// Replaces the dialog's job runner with direct calls to the online functions, so a job has
// finished by the time m_runJob returns. The client and the dialog work on the fixture's own
// members, which lets a test inspect settings, messages and requests after a click.
class LoginDialogTest : public ::testing::Test {
 protected:
  LoginDialogTest() {
    certs_ = standin::TestCertificates::Make(dir_.path());
    win::OverrideProgramFolder(VELLOX_PROGRAM_DIR);
    app_.Open(dir_ / "Config.xml");
    client_.transport.caFile = certs_.caFile;
    client_.transport.timeoutCapSeconds = 2;
    // Answers each message box with OK and keeps its text. The hook captures the fixture, so the
    // destructor has to put the old one back.
    oldHook_ = win::SetMessageBoxHook([this](HWND, const std::u16string& text, const std::u16string&, UINT) {
      boxes_.push_back(text);
      return IDOK;
    });
    // Jobs 28 and 29 as the busy dialog runs them, on the dialog's members.
    dlg_.m_runJob = [this](int job) {
      // Counted before the job number is looked at, so that a job of another number would be
      // noticed too.
      ++jobsRun_;
      if (job == 28) online::RequestSmsCode(client_, dlg_.m_strPhone);
      if (job == 29) online::QuickRegister(client_, dlg_.m_strPhone, dlg_.m_strCode, &dlg_.m_nLoginResult);
    };
  }
  ~LoginDialogTest() override {
    win::SetMessageBoxHook(oldHook_);
    win::OverrideProgramFolder({});
  }

  // Every target other than the SMS request gets the given reply, the registration included. The
  // host goes into the settings only here, since it is known once the server exists.
  void Serve(std::string registrationReply) {
    server_ = std::make_unique<standin::Server>(certs_, [reply = std::move(registrationReply)](const Request& r) {
      // A prefix test, because the phone number follows the question mark.
      if (r.target.rfind("/web/users/registry/sms?", 0) == 0) return Response{Response::Mode::kAnswer, 200, R"({"code": 0})"};
      return Response{Response::Mode::kAnswer, 200, reply};
    });
    app_.Settings().TQOnlineOcrHost = online::AnsiToWide(server_->Host());
  }

  // Opens the dialog modelessly, types phone and code.
  void Open() {
    dlg_.Create();
    dlg_.show();
    QTest::keyClicks(&dlg_.PhoneEdit(), "13800000000");
    QTest::keyClicks(&dlg_.CodeEdit(), "4321");
  }

  testsupport::TempDir dir_;
  // Declared before app_, so the variable already points into the temporary folder when app_ is
  // constructed.
  testsupport::ScopedEnv config_{"XDG_CONFIG_HOME", dir_ / "config"};
  standin::TestCertificates certs_;
  CAppData app_;
  NoUi ui_;
  online::CurlHandle curl_;
  std::string id_, secret_;
  // Holds references to the members above it, so it must stay declared after them.
  online::OnlineClient client_{curl_, id_, secret_, app_.Settings(), app_, ui_, {}};
  std::unique_ptr<standin::Server> server_;
  CTQOnlineOcr dlg_;
  int jobsRun_ = 0;
  std::vector<std::u16string> boxes_;
  win::MessageBoxHook oldHook_;
};

TEST_F(LoginDialogTest, EnterMakesNoRequestAndDoesNotEndTheDialog) {
  Serve(R"({"code": 0, "data": {"clientId": "i", "clientSecret": "s"}})");
  Open();
  // Starts from a result other than IDOK, so that an IDOK found later could only come from the
  // Enter key.
  dlg_.setResult(0);
  // Enter is tried from an edit, from the login button and on the dialog itself, since Qt may
  // handle the key differently for each.
  for (QWidget* w : std::initializer_list<QWidget*>{&dlg_.PhoneEdit(), &dlg_.LoginButton(), &dlg_}) {
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Return);
  }
  EXPECT_EQ(jobsRun_, 0);
  EXPECT_TRUE(dlg_.isVisible());
  EXPECT_NE(dlg_.result(), IDOK);
  EXPECT_TRUE(server_->Requests().empty());
  QTest::keyClick(&dlg_, Qt::Key_Escape);
  EXPECT_FALSE(dlg_.isVisible());
  EXPECT_EQ(dlg_.result(), IDCANCEL);
  EXPECT_EQ(app_.Settings().TQOnlineOcrRegister, u"0");
}

TEST_F(LoginDialogTest, CodeRequestKeepsTheDialogOpenAndLoginEndsItWithOk) {
  Serve(R"({"code": 0, "data": {"clientId": "cid-1", "clientSecret": "csecret-1"}})");
  Open();
  QTest::mouseClick(&dlg_.GetCodeButton(), Qt::LeftButton);
  EXPECT_TRUE(dlg_.isVisible());
  EXPECT_EQ(dlg_.m_nJob, 28);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0], u"发送申请成功！\n");

  QTest::mouseClick(&dlg_.LoginButton(), Qt::LeftButton);
  EXPECT_EQ(dlg_.m_nJob, 29);
  EXPECT_EQ(dlg_.m_nLoginResult, 1);
  EXPECT_EQ(dlg_.result(), IDOK);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], u"登录成功！\n");
  EXPECT_EQ(app_.Settings().TQOnlineOcrClientId, u"cid-1");
  EXPECT_EQ(app_.Settings().TQOnlineOcrClientSecret, u"csecret-1");
  const auto requests = server_->Requests();
  // One request per button: the code request first, then the registration whose body is compared
  // below.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].body, "{\"code\":\"4321\",\"phone\":\"13800000000\"}\n");
  const std::string config = testsupport::ReadFile(dir_ / "Config.xml");
  // The settings in memory hold the plain secret, as checked above, while the file must show
  // neither it nor the typed code.
  for (const char* secret : {"csecret-1", "4321"}) EXPECT_EQ(config.find(secret), std::string::npos) << secret;
}

// The reply has "code" 0 but no "data", which must count as a failure.
TEST_F(LoginDialogTest, FailedRegistrationEndsWithCancelAndChangesNothing) {
  Serve(R"({"code": 0})");
  Open();
  QTest::mouseClick(&dlg_.LoginButton(), Qt::LeftButton);
  EXPECT_EQ(dlg_.result(), IDCANCEL);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], u"登录失败！\n");
  EXPECT_EQ(app_.Settings().TQOnlineOcrRegister, u"0");
  EXPECT_EQ(app_.Settings().TQOnlineOcrClientId, u"");
  // The texts typed stay for the next opening.
  EXPECT_EQ(dlg_.m_strPhone, u"13800000000");
}

// Under a display, VELLOX_SCREENSHOT=<file.png> saves the dialog as shown.
TEST_F(LoginDialogTest, DrawsItsSkinAndTexts) {
  dlg_.m_strPhone = u"13800000000";
  dlg_.Create();
  dlg_.show();
  QApplication::processEvents();
  const QImage shot = dlg_.grab().toImage();
  ASSERT_FALSE(shot.isNull());
  // The title band of the skin is drawn; the body differs from it.
  EXPECT_NE(shot.pixel(shot.width() / 2, 5), shot.pixel(shot.width() / 2, shot.height() / 2));
  // The picture is written only when the variable is set, so a normal run leaves no file.
  if (const char* out = std::getenv("VELLOX_SCREENSHOT")) shot.save(out);
}

// A job on a worker thread asks on the GUI thread and gets the answer back.
TEST(OnlineJobDialogs, ProgramBoxesShowOnTheGuiThreadForAWorker) {
  // Runs once for OK and once for Cancel, each time with a fresh state and worker.
  for (const bool ok : {true, false}) {
    CAppData appData;
    appData.SetNoSave(true);
    online::OnlineBusyState state(nullptr, appData.Settings(), appData, nullptr);
    EXPECT_TRUE(state.curlHandle);
    // -1 means not answered yet; the worker stores 1 for OK and 0 for Cancel. It is atomic because
    // both threads use it.
    std::atomic<int> answer{-1};
    // The worker blocks in this call until the GUI thread has answered, so this thread must go on
    // processing events.
    std::thread worker([&] { answer = state.client.ui.AskOpenResult() ? 1 : 0; });
    // The box runs its own loop: answer it from a timer inside that loop.
    bool seen = false, twoButtons = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      // Before the box appears there is no such modal widget; the cast gives null and the next
      // tick tries again.
      if (auto* box = dynamic_cast<CDlg_MessageBox*>(QApplication::activeModalWidget())) {
        seen = true;
        twoButtons = box->m_bTwoButtons;
        QTest::mouseClick(ok ? &box->OkButton() : &box->CancelButton(), Qt::LeftButton);
      }
    });
    poll.start();
    // Limits the wait for the answer to ten seconds.
    QElapsedTimer t;
    t.start();
    while (answer < 0 && t.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    poll.stop();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(twoButtons);
    // Joined before the next round, because the worker refers to state and answer, which end with
    // this one.
    worker.join();
    EXPECT_EQ(answer, ok ? 1 : 0);
  }
}

}  // namespace
