// Job 13 and the OCR branch of the export jobs through the real busy dialog
// and the real ocrcore, on rendered pages: the save dialog's answer, the
// open prompt only after success, the documents checked with a PDF reader,
// and a start that ocrcore refuses.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <cstdio>
#include <filesystem>

#include "TextPages.h"
#include "jobs/CDlg_Waitting.h"
#include "tests/FakeJobHost.h"
#include "testsupport/Shell.h"
#include "win/paths.h"
#include "win/strings.h"

namespace {

using testsupport::Shell;

void SavePage(const textpages::TextPage& page, const std::u16string& path) {
  std::filesystem::create_directories(std::filesystem::path(win::Utf16ToUtf8(path)).parent_path());
  ASSERT_TRUE(page.image.save(QString::fromStdU16String(path), "PNG"));
}

// Runs the job in a busy dialog; a dialog that stays open on a problem is
// closed once it shows its final text.
void RunJob(CDlg_Waitting& dialog, int job) {
  dialog.SetJob(job, 1, 1, 0, 0, 0);
  auto* timer = new QTimer(&dialog);
  QObject::connect(timer, &QTimer::timeout, &dialog, [&dialog] {
    if (dialog.IsShowingFinalText()) QTest::mouseClick(&dialog.CloseButton(), Qt::LeftButton);
  });
  timer->start(50);
  EXPECT_EQ(dialog.DoModal(), IDOK);
}

class OcrDialog : public testing::Test {
 protected:
  void SetUp() override {
    win::OverrideProgramFolder(VELLOX_PROGRAM_DIR);
    host = std::make_unique<FakeJobHost>();
    host->app.UiTexts().Set(UiTextId::WaittingDlg_ExitEngine, u"ExitEngine");
  }
  void TearDown() override { win::OverrideProgramFolder(""); }
  std::unique_ptr<FakeJobHost> host;
};

TEST_F(OcrDialog, Job13RecognisesThePreviewPageIntoTextAndPdf) {
  const auto rendered = textpages::HorizontalPage(textpages::Script::Simplified, 1400, 1100, 2, 3);
  FakeJobHost& h = *host;
  h.current = h.AddPage(40, false);
  h.previewMode = 1;
  h.previewPath = win::Utf8ToUtf16(h.dir / "left.png");
  SavePage(rendered, h.previewPath);
  // Each type the save dialog offers is written as that type.
  for (const char* extension : {"txt", "pdf", "rtf", "xls"}) {
    SCOPED_TRACE(extension);
    const std::string output = h.dir / (std::string("page.") + extension);
    h.saveAs = win::Utf8ToUtf16(output);
    h.opened.clear();
    CDlg_Waitting dialog(nullptr);
    dialog.SetHost(&h);
    dialog.ocrLanguageText = u"ChinesePRC";
    RunJob(dialog, 13);
    EXPECT_EQ(dialog.ProgressText(), u"ExitEngine");
    EXPECT_TRUE(dialog.Problems().empty());
    ASSERT_EQ(h.opened, std::vector<std::u16string>{h.saveAs.value()});
    ASSERT_TRUE(std::filesystem::exists(output));
    const std::string head = Shell("head -c 8 '" + output + "'");
    const std::string ext = extension;
    if (ext == "pdf") {
      EXPECT_NE(Shell("qpdf --check '" + output + "' 2>&1").find("No syntax or stream encoding errors"),
                std::string::npos);
      EXPECT_NE(Shell("pdftotext -q '" + output + "' -"), "");
    } else if (ext == "rtf") {
      EXPECT_EQ(head.substr(0, 5), "{\\rtf");
    } else if (ext == "xls") {
      EXPECT_EQ(head, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");  // a compound document
    } else {
      EXPECT_GT(std::filesystem::file_size(output), 20u);
      EXPECT_NE(head.substr(0, 4), "%PDF");
      EXPECT_NE(head.substr(0, 5), "{\\rtf");
    }
  }
  // The proposed name is the page's base name and the local time.
  ASSERT_EQ(h.proposedNames.size(), 4u);
  EXPECT_EQ(h.proposedNames[0].substr(0, 9), u"Page0001-");
  EXPECT_EQ(h.proposedNames[0].size(), 9u + 14u);
}

TEST_F(OcrDialog, Job13EndsWithoutRecognisingOnCancelOrAMissingSource) {
  FakeJobHost& h = *host;
  h.current = h.AddPage(40, false);
  h.previewMode = 0;
  h.previewPath = h.current->filePath;
  {
    CDlg_Waitting dialog(nullptr);
    dialog.SetHost(&h);
    RunJob(dialog, 13);  // the save dialog is cancelled
    EXPECT_EQ(dialog.ProgressText(), u"Cancel");
  }
  h.previewPath = win::Utf8ToUtf16(h.dir / "gone.png");
  CDlg_Waitting dialog(nullptr);
  dialog.SetHost(&h);
  RunJob(dialog, 13);
  EXPECT_EQ(dialog.ProgressText(), u"Fail");
  EXPECT_EQ(h.saveFilters.size(), 1u);
  EXPECT_TRUE(h.opened.empty());
}

TEST_F(OcrDialog, ExportOfTwoCheckedPagesPutsTheirFourHalvesIntoOneDocument) {
  FakeJobHost& h = *host;
  for (int i = 0; i < 3; ++i) {
    PageRecord* page = h.AddPage(40, false, i != 1);
    for (bool left : {true, false})
      SavePage(textpages::HorizontalPage(textpages::Script::Simplified, 900, 500, 1, 2, false, 40 + 2 * i + left),
               h.Half(page, left));
  }
  h.folder = win::Utf8ToUtf16(h.dir / "export");
  std::filesystem::create_directories(h.dir / "export");
  h.app.Settings().ExportType = u"2";
  h.app.Settings().OcrSaveType = u"3";  // pdf
  h.app.Settings().ExporOcrLanguage = u"chineseprc";
  CDlg_Waitting dialog(nullptr);
  dialog.SetHost(&h);
  RunJob(dialog, 6);  // the checked pages of the selected book
  EXPECT_EQ(dialog.ocrJobCount, 4);
  EXPECT_TRUE(dialog.Problems().empty());
  ASSERT_EQ(h.opened.size(), 1u);
  const std::string pdf = win::Utf16ToUtf8(h.opened[0]);
  EXPECT_EQ(pdf.substr(0, (h.dir / "export/").size()), h.dir / "export/");
  EXPECT_EQ(Shell("qpdf --show-npages '" + pdf + "'"), "4\n");
}

TEST_F(OcrDialog, AStartThatOcrcoreRefusesShowsFailAndStaysOpen) {
  FakeJobHost& h = *host;
  h.current = h.AddPage(40, false);
  h.previewMode = 0;
  h.previewPath = h.current->filePath;
  h.saveAs = win::Utf8ToUtf16(h.dir / "page.pdf");
  // ocrcore refuses a data folder of 255 characters or more.
  win::OverrideProgramFolder(h.dir.path() + "/" + std::string(300, 'd'));
  CDlg_Waitting dialog(nullptr);
  dialog.SetHost(&h);
  RunJob(dialog, 13);
  EXPECT_EQ(dialog.ProgressText(), u"Fail");
  ASSERT_EQ(dialog.Problems().size(), 1u);
  EXPECT_NE(dialog.Problems()[0].find(u"did not start"), std::u16string::npos);
  EXPECT_TRUE(h.opened.empty());
  EXPECT_FALSE(std::filesystem::exists(h.dir / "page.pdf"));
}

}  // namespace
