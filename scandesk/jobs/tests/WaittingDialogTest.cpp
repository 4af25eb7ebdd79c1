#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>

#include "../../../tools/skins/GifWriter.h"
#include "dialogbase/CDlg_MessageBox.h"
#include "controls/tests/LabelFit.h"
#include "jobs/CDlg_Waitting.h"
#include "jobs/PanelJobHost.h"
#include "jobs/ocr/OcrJobs.h"
#include "tests/FakeJobHost.h"
#include "win/paths.h"
#include "win/strings.h"

namespace {

// Runs `check` on the GUI thread every 20 ms until it returns true.
void Poll(QObject* context, std::function<bool()> check) {
  auto* timer = new QTimer(context);
  QObject::connect(timer, &QTimer::timeout, context, [timer, check] {
    if (check()) timer->deleteLater();
  });
  timer->start(20);
}

// The OCR save dialog: a name typed without an extension gets the type the
// operator chose in the list, not the default one.
TEST(SaveDialog, ANameWithoutExtensionTakesTheChosenType) {
  QFileDialog dlg(nullptr);
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  PrepareSaveDialog(dlg, OcrSaveFilter(0), u"rtf", u"en1");
  EXPECT_EQ(dlg.defaultSuffix(), "rtf");
  const QStringList filters = dlg.nameFilters();
  ASSERT_EQ(filters.size(), 4);
  const char* expected[] = {"rtf", "xls", "pdf", "txt"};
  for (int i = 0; i < 4; ++i) {
    emit dlg.filterSelected(filters[i]);
    EXPECT_EQ(dlg.defaultSuffix(), expected[i]) << filters[i].toStdString();
  }
}

// The file a save dialog's answer names: an offered extension stands, any
// other gives way to the chosen type's; the spreadsheet-only list of the
// card options starts on .xls, not on the default .rtf.
TEST(SaveDialog, TheFileTakesTheChosenTypeUnlessItsExtensionIsOffered) {
  const std::u16string cards = OcrSaveFilter(2), all = OcrSaveFilter(0);
  const struct {
    std::u16string path, filter;
    int chosen;
    std::u16string file;
  } cases[] = {{u"/d/card1", cards, 0, u"/d/card1.xls"},      {u"/d/card1.rtf", cards, 0, u"/d/card1.xls"},
               {u"/d/card1.XLS", cards, 0, u"/d/card1.XLS"},  {u"/d/a.PDF", all, 0, u"/d/a.PDF"},
               {u"/d/a.docx", all, 1, u"/d/a.xls"},           {u"/d/v2.0/name", all, 3, u"/d/v2.0/name.txt"},
               {u"/d/name.", cards, 0, u"/d/name.xls"},        {u"/d/.xls", cards, 0, u"/d/.xls.xls"}};
  for (const auto& c : cases)
    EXPECT_EQ(SavePathOfType(c.path, c.filter, c.chosen), c.file) << win::Utf16ToUtf8(c.path);
  QFileDialog dlg(nullptr);
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  PrepareSaveDialog(dlg, cards, u"rtf", u"card1");
  EXPECT_EQ(dlg.defaultSuffix(), "xls");
}

TEST(WaittingDialog, WithoutAJobClosesByItselfShowingProcessing) {
  CDlg_Waitting dialog(nullptr);
  auto host = std::make_unique<FakeJobHost>();
  dialog.UseHost(std::move(host));
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.ProgressText(), u"Processing...");
  EXPECT_EQ(CDlg_Waitting::OpenDialog(), nullptr);
}

// The Esc key is the close button's: either stops the page loop before
// page 2, and the dialog stays until the job has ended.
TEST(WaittingDialog, EscOrTheCloseButtonStopsTheLoopBeforePage2) {
  for (const bool byKey : {true, false}) {
    CDlg_Waitting dialog(nullptr);
    auto owned = std::make_unique<FakeJobHost>();
    FakeJobHost& host = *owned;
    for (int i = 0; i < 3; ++i) host.AddPage(50, false);
    int pages = 0;
    bool openAfterCancel = false;
    host.onPage = [&](PageRecord*) {
      ++pages;
      dialog.RunOnGuiThread([&] {
        if (byKey)
          QTest::keyClick(&dialog, Qt::Key_Escape);
        else
          QTest::mouseClick(&dialog.CloseButton(), Qt::LeftButton);
        openAfterCancel = dialog.isVisible();
      });
    };
    dialog.UseHost(std::move(owned));
    dialog.SetJob(22, 1, 1, 1, 0, 0);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(openAfterCancel) << byKey;
    EXPECT_EQ(pages, 1) << byKey;
    EXPECT_EQ(dialog.ProgressText(), u"Exit") << byKey;
  }
}

// A host whose confirmations are real message boxes on the GUI thread.
class BoxHost : public FakeJobHost {
 public:
  explicit BoxHost(CDlg_Waitting* d) : dialog(d) {}
  int MessageBox(const std::u16string& title, const std::u16string& text, bool) override {
    int answer = 0;
    dialog->RunOnGuiThread([&] {
      onGuiThread = QThread::currentThread() == qApp->thread();
      CDlg_MessageBox box(nullptr);
      box.m_strTitle = title;
      box.m_strMessage = text;
      QTimer::singleShot(50, &box, [&box] { box.CancelButton().click(); });
      answer = box.DoModal();
    });
    return answer;
  }
  CDlg_Waitting* dialog;
  bool onGuiThread = false;
};

TEST(WaittingDialog, AWorkersMessageBoxRunsOnTheGuiThreadAndGetsItsAnswer) {
  CDlg_Waitting dialog(nullptr);
  auto owned = std::make_unique<BoxHost>(&dialog);
  BoxHost& host = *owned;
  host.AddPage(50, false);
  dialog.UseHost(std::move(owned));
  dialog.SetJob(4, 1, 1, 1, 0, 0);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(host.onGuiThread);
  EXPECT_EQ(dialog.ProgressText(), u"Cancel");
  EXPECT_TRUE(host.flattened.empty());
}

TEST(WaittingDialog, AFailedJobStaysOpenUntilClosed) {
  CDlg_Waitting dialog(nullptr);
  auto owned = std::make_unique<FakeJobHost>();
  owned->flattenResult = -1;
  dialog.UseHost(std::move(owned));
  dialog.SetJob(11, 1, 1, 1, 0, 0);
  int ticksShown = 0;
  Poll(&dialog, [&] {
    if (!dialog.IsShowingFinalText()) return false;
    EXPECT_TRUE(dialog.isVisible());
    if (++ticksShown < 10) return false;  // still open 200 ms later
    QTest::mouseClick(&dialog.CloseButton(), Qt::LeftButton);
    return true;
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_GE(ticksShown, 10);
  EXPECT_EQ(dialog.ProgressText(), u"Fail");
}

// Screenshots of the running and the failed dialog when VELLOX_SHOTS names a
// folder and VELLOX_PROGRAM_DIR the program folder with its skins.
TEST(WaittingDialog, Screenshots) {
  const QByteArray shots = qgetenv("VELLOX_SHOTS");
  if (shots.isEmpty()) GTEST_SKIP() << "no screenshot folder";
  win::OverrideProgramFolder(qgetenv("VELLOX_PROGRAM_DIR").toStdString());
  CDlg_Waitting dialog(nullptr);
  auto owned = std::make_unique<FakeJobHost>();
  owned->AddPage(50, false);
  owned->onPage = [&](PageRecord*) {
    QThread::msleep(400);
    dialog.RunOnGuiThread([&] { dialog.grab().save(QString::fromUtf8(shots) + "/busy-running.png"); });
  };
  owned->failFlatten[owned->BookFolder() + u"Page0001.jpg"] = 1;
  dialog.UseHost(std::move(owned));
  dialog.SetJob(22, 1, 1, 1, 0, 0);
  dialog.DoModal();
  CDlg_Waitting failed(nullptr);
  auto host = std::make_unique<FakeJobHost>();
  host->AddPage(50, false);
  host->failFlatten[host->BookFolder() + u"Page0001.jpg"] = 1;
  failed.UseHost(std::move(host));
  failed.SetJob(4, 1, 1, 1, 0, 0);
  Poll(&failed, [&] {
    if (!failed.IsShowingFinalText()) return false;
    failed.grab().save(QString::fromUtf8(shots) + "/busy-failed.png");
    QTest::mouseClick(&failed.CloseButton(), Qt::LeftButton);
    return true;
  });
  failed.DoModal();
  win::OverrideProgramFolder("");
}

TEST(WaittingDialog, FramesWithoutDelayStillWait) {
  testsupport::TempDir dir;
  QImage a(8, 8, QImage::Format_RGB32), b(8, 8, QImage::Format_RGB32);
  a.fill(Qt::black);
  b.fill(Qt::white);
  testsupport::WriteFile(dir / "resource/image/loading/loading.gif",
                         skins::EncodeGif({{a, 0}, {b, 5}}, {qRgb(0, 0, 0), qRgb(255, 255, 255)}).toStdString());
  win::OverrideProgramFolder(dir.path());
  CDlg_Waitting dialog(nullptr);
  dialog.UseHost(std::make_unique<FakeJobHost>());
  dialog.DoModal();
  win::OverrideProgramFolder("");
  ASSERT_EQ(dialog.FrameCount(), 2);
  EXPECT_EQ(dialog.FrameDelayMs(0), 20);
  EXPECT_EQ(dialog.FrameDelayMs(1), 50);
  // The animation and the margin; wider only as far as the texts need.
  EXPECT_EQ(dialog.height(), 8 + 40);
  EXPECT_GE(dialog.width(), 8 + 40);
  EXPECT_EQ(controls::testing::Describe(controls::testing::CutTexts(dialog)), "");
}

// The busy box grows with its status text and its close button with its
// caption: neither is cut, in either language.
TEST(WaittingDialog, StatusTextsAndTheCloseCaptionFit) {
  for (const std::u16string& text : {std::u16string(u"Starting recognition"), std::u16string(u"Initializing engine..."),
                                    std::u16string(u"正在初始化识别引擎..."), std::u16string(u"10/10")}) {
    CDlg_Waitting dialog(nullptr);
    auto host = std::make_unique<FakeJobHost>();
    host->AddPage(50, false);
    host->onPage = [&](PageRecord*) {
      dialog.SetProgressText(text);
      QThread::msleep(300);  // a few animation steps with the text
      dialog.RunOnGuiThread([&] {
        EXPECT_EQ(controls::testing::Describe(controls::testing::CutTexts(dialog)), "");
        const QFontMetrics status(dialog.StatusFont(CDlg_Waitting::kRunningPoints));
        EXPECT_LE(status.horizontalAdvance(QString::fromStdU16String(text)), dialog.width())
            << QString::fromStdU16String(text).toStdString();
        EXPECT_TRUE(dialog.rect().contains(dialog.CloseButton().geometry()));
      });
    };
    dialog.UseHost(std::move(host));
    dialog.SetJob(22, 1, 1, 1, 0, 0);
    dialog.DoModal();
  }
}

}  // namespace
