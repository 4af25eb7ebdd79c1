// The batch menu on the fake main window: parameter dialogs, the jobs they
// start over the ticked pages, and printing Book A's halves into a PDF.
#include <QTest>
#include <sstream>

#include "book/tests/PreviewFixture.h"
#include "imaging/CDlg_BatchProcess.h"
#include "imaging/CDlg_BatchProcessDialogs.h"
#include "print/print.h"
#include "testsupport/Shell.h"

namespace {

using testsupport::Shell;

// Image widths of a PDF's pages, in page order (one image a page).
std::vector<int> PdfImageWidths(const std::string& pdf) {
  std::istringstream lines(Shell("pdfimages -list '" + pdf + "' 2>/dev/null"));
  std::vector<int> widths;
  std::string line;
  for (int i = 0; std::getline(lines, line); ++i) {
    if (i < 2) continue;  // the header and its rule
    std::istringstream f(line);
    std::string page, num, type;
    int width = 0;
    // The list starts with page, number, type and width, so three words are read past to reach the
    // width.
    f >> page >> num >> type >> width;
    widths.push_back(width);
  }
  return widths;
}

// The x resolution each page's image is drawn at.
std::vector<double> PdfImagePpi(const std::string& pdf) {
  std::istringstream lines(Shell("pdfimages -list '" + pdf + "' 2>/dev/null"));
  std::vector<double> ppi;
  std::string line;
  for (int i = 0; std::getline(lines, line); ++i) {
    if (i < 2) continue;
    std::istringstream f(line);
    std::string skip;
    // The object ID is printed as two numbers, which makes twelve fields before the x resolution.
    for (int k = 0; k < 12; ++k) f >> skip;  // page .. object ID
    double x = 0;
    f >> x;
    ppi.push_back(x);
  }
  return ppi;
}

// The box of dark pixels on a page rendered at 20 dpi.
QRect DarkBox(const std::string& pdf, int page) {
  const std::string prefix = pdf + ".p";
  // With -singlefile the output is exactly the prefix plus ".ppm", without a page number, so the
  // name is known in advance. A second call for the same PDF overwrites it.
  Shell("pdftoppm -r 20 -f " + std::to_string(page) + " -l " + std::to_string(page) + " -singlefile '" + pdf + "' '" +
        prefix + "'");
  const QImage img(QString::fromStdString(prefix + ".ppm"));
  // Uniting a null QRect with a pixel gives that pixel's box. If the image did not load, the loops
  // do not run and the width stays 0, which fails the size checks.
  QRect box;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < 100) box |= QRect(x, y, 1, 1);
  return box;
}

// The step has to be registered first, because DoModal() returns only when the dialog closes. The
// step must therefore end by closing it.
template <class D>
int Drive(D& dialog, std::function<void(D*)> step) {
  WhenModal<D>(step);
  return dialog.DoModal();
}

void Click(QWidget& w) { QTest::mouseClick(&w, Qt::LeftButton); }

// Sets up Book A with an added page p3 and a batch menu hosted by the fake main window. Jobs are
// recorded in jobs_ and not carried out, so the tests check the codes and parameters that the menu
// sends.
class BatchTest : public PreviewTest {
 protected:
  void SetUp() override {
    MakeFixtureBooks();
    const std::string file = BookAPath("Source/p3.jpg");
    WriteImage(file, Picture(40, 30));
    // The record is appended at the end of Book A, which makes p3 the page with index 2 that the
    // tests tick.
    data_.AddPageRecord(U(file), bookA_, bookA_->pages.GetSize(), u"Book A", true, false, false, 0, 2, 0, 1);
    ShowBookA();
    batch_.SetHost(main_.get());
    batch_.Create(&main_->window);
    main_->busyJobs = [this](const BusyJob& job) {
      jobs_.push_back(job);
      return 0;
    };
  }
  // The hook outlives a test and captures the test's locals by reference, so it must be cleared
  // before the next test could call it.
  void TearDown() override { print::SetPrintDialogHook({}); }
  // Indices count from 0. Pages not listed keep their tick state.
  void Tick(std::initializer_list<int> pages) {
    for (int i : pages) bookA_->pages[i]->isChecked = true;
  }

  CDlg_BatchProcess batch_;
  std::vector<BusyJob> jobs_;
};

TEST_F(BatchTest, NothingTickedOpensNoDialogAndPrintsNothing) {
  BoxAnswerer boxes({true, true});
  int dialogs = 0;
  // Counts the print dialogs. None may open when there is nothing to print.
  print::SetPrintDialogHook([&](QWidget*) {
    ++dialogs;
    return print::HPRINTDC{};
  });
  batch_.show();
  Click(batch_.CommandLabel(1002));  // the labels are the commands
  Click(batch_.CommandLabel(1006));
  // One message box for each of the two commands.
  EXPECT_EQ(boxes.seen().size(), 2u);
  EXPECT_EQ(dialogs, 0);
  EXPECT_TRUE(jobs_.empty());
}

TEST_F(BatchTest, CancelRunsNoJobAndOkRunsTheJobWithTheDialogsValues) {
  Tick({0, 2});
  // Remembered to show at the end that running batch jobs does not move the current page.
  PageRecord* current = main_->list.GetCurrentPage();
  ASSERT_NE(current, nullptr);

  // The handler is set before the command, which blocks while its dialog is open. Closing and
  // cancelling must both end without a job.
  WhenModal<CDlg_BatchProcess_ClrMode>([](CDlg_BatchProcess_ClrMode* d) { Click(d->CloseButton()); });
  batch_.OnBatchCommand(1002);
  WhenModal<CDlg_BatchProcess_BDQ>([](CDlg_BatchProcess_BDQ* d) { d->CancelButton().click(); });
  batch_.OnBatchCommand(1005);
  EXPECT_TRUE(jobs_.empty());

  WhenModal<CDlg_BatchProcess_ClrMode>([](CDlg_BatchProcess_ClrMode* d) {
    // The button index is not the mode code: button 4 yields mode 5 here, and button 3 yields mode
    // 6 in TheDialogsOkRules.
    Click(d->ChoiceButton(4));  // white-paper seal
    d->OkButton().click();
  });
  batch_.OnBatchCommand(1002);
  WhenModal<CDlg_BatchProcess_Crop>([](CDlg_BatchProcess_Crop* d) {
    Click(d->RemoveButton());
    d->MarginEdit(0).setText("5");    // left
    d->MarginEdit(1).setText("9");    // right
    d->MarginEdit(2).setText("250");  // top, held at 100
    d->MarginEdit(3).setText("7");    // bottom
    d->OkButton().click();
  });
  batch_.OnBatchCommand(1004);
  WhenModal<CDlg_BatchProcess_BDQ>([](CDlg_BatchProcess_BDQ* d) {
    // Sliders run from 0 with 3 as neutral, and the job gets position minus 3: 0 gives -3, the
    // untouched middle slider gives 0, and 5 gives 2.
    d->Slider(0).setValue(0);
    d->Slider(2).setValue(5);
    d->OkButton().click();
  });
  batch_.OnBatchCommand(1005);

  ASSERT_EQ(jobs_.size(), 3u);
  EXPECT_EQ(jobs_[0].code, 18);
  EXPECT_EQ(jobs_[0].p1, 5);
  EXPECT_EQ(main_->colorMode, 5);
  const BusyJob& crop = jobs_[1];
  EXPECT_EQ(crop.code, 20);
  // The job takes left, top, right, bottom and type, while the edits are numbered left, right,
  // top, bottom. The 250 typed for the top arrives as 100, and 2 is the type set by the remove
  // button.
  EXPECT_EQ((std::vector<int>{crop.p1, crop.p2, crop.p3, crop.p4, crop.p5}), (std::vector<int>{5, 100, 9, 7, 2}));
  EXPECT_EQ(jobs_[2].code, 21);
  // Read as a signed byte, so -3 is recognised whether the parameter holds it as -3 or as 253.
  EXPECT_EQ(static_cast<signed char>(jobs_[2].p1), -3);
  EXPECT_EQ(static_cast<signed char>(jobs_[2].p2), 0);
  EXPECT_EQ(static_cast<signed char>(jobs_[2].p3), 2);
  EXPECT_EQ(main_->list.GetCurrentPage(), current);
}

TEST_F(BatchTest, AnUnsavedEditThatFailsToSaveRunsNothing) {
  Tick({0});
  main_->preview.SetActiveViewModified();
  int modified = -1;
  // Finds out which view took the change, so the test does not depend on the active view's number.
  for (int v = 0; v < 3; ++v)
    if (main_->preview.IsViewModified(v)) modified = v;
  ASSERT_GE(modified, 0);
  main_->commitSucceeds = false;
  BoxAnswerer boxes({true, true});  // save it; the failure box
  WhenModal<CDlg_BatchProcess_Rotate>([](CDlg_BatchProcess_Rotate* d) {
    Click(d->ChoiceButton(1));
    d->OkButton().click();
  });
  batch_.OnBatchCommand(1003);
  EXPECT_TRUE(jobs_.empty());
  // The edit must still be marked as modified after the failed save, so the user's change is not
  // lost, and exactly one commit was tried.
  EXPECT_TRUE(main_->preview.IsViewModified(modified));
  EXPECT_EQ(main_->commits, std::vector<int>{modified});
}

TEST_F(BatchTest, PrintsTickedHalvesInBookOrderOnePerSheet) {
  // Widths tell the halves apart; page 2 (p3) has only its left half.
  WriteImage(BookAPath("Processed/p1_left.jpg"), Picture(101, 80));
  WriteImage(BookAPath("Processed/p1_right.jpg"), Picture(102, 80));
  WriteImage(BookAPath("Processed/p2_left.jpg"), Picture(103, 80));
  WriteImage(BookAPath("Processed/p2_right.jpg"), Picture(104, 80));
  WriteImage(BookAPath("Processed/p3_left.jpg"), Picture(105, 80));
  Tick({0, 1, 2});
  const std::string pdf = dir_ / "out.pdf";
  // Takes the place of the print dialog and hands back a 600 dpi device that writes to a PDF.
  print::SetPrintDialogHook([&](QWidget*) { return print::CreatePdfDC(U(pdf), 600); });
  batch_.OnPrint();
  EXPECT_EQ(PdfImageWidths(pdf), (std::vector<int>{101, 102, 103, 104, 105}));
}

TEST_F(BatchTest, SmallImagesKeepTheirSizeCentredAndLargeOnesFitTheSheet) {
  WriteImage(BookAPath("Processed/p1_left.jpg"), cv::Mat(1500, 1000, CV_8UC3, cv::Scalar(10, 10, 10)), 600);
  WriteImage(BookAPath("Processed/p1_right.jpg"), cv::Mat(8000, 6000, CV_8UC3, cv::Scalar(10, 10, 10)), 600);
  Tick({0});
  const std::string pdf = dir_ / "sizes.pdf";
  print::SetPrintDialogHook([&](QWidget*) { return print::CreatePdfDC(U(pdf), 600); });
  batch_.OnPrint();
  const std::vector<double> ppi = PdfImagePpi(pdf);
  ASSERT_EQ(ppi.size(), 2u);
  EXPECT_NEAR(ppi[0], 600, 2);            // 1000 px on 1000 device pixels
  // 6000 pixels spread over 4960 / 600 = 8.27 inches come to about 726 per inch.
  EXPECT_NEAR(ppi[1], 600 / 0.8267, 3);  // 6000 px on the sheet's 4960
  // At 20 dpi the sheet is about 165 x 234 pixels.
  const QRect small = DarkBox(pdf, 1);
  // 1000 device pixels at 600 dpi are 1.67 inches, or 33 pixels at 20 dpi.
  EXPECT_NEAR(small.width(), 33, 2);
  EXPECT_NEAR(small.center().x(), 82, 2);
  EXPECT_NEAR(small.center().y(), 117, 2);
  const QRect large = DarkBox(pdf, 2);
  EXPECT_NEAR(large.width(), 165, 2);
  // Fitted to the width, the picture is about 6613 high on a sheet of 7015, so it has to be
  // centred vertically as well.
  EXPECT_NEAR(large.center().y(), 117, 2);
}

TEST_F(BatchTest, UnreadableFilesAreSkippedAndNamed) {
  WriteImage(BookAPath("Processed/p1_left.jpg"), Picture(101, 80));
  testsupport::WriteFile(BookAPath("Processed/p1_right.jpg"), "not a picture");
  Tick({0});
  const std::string pdf = dir_ / "out.pdf";
  print::SetPrintDialogHook([&](QWidget*) { return print::CreatePdfDC(U(pdf), 600); });
  {
    // The inner scope ends this answerer before the next one is created for the second print.
    BoxAnswerer boxes({true});
    batch_.OnPrint();
    EXPECT_EQ(PdfImageWidths(pdf), std::vector<int>{101});
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_NE(U8(boxes.seen()[0].message).find("p1_right.jpg"), std::string::npos);
  }

  // A document that cannot start prints nothing and says so.
  print::SetPrintDialogHook([&](QWidget*) { return print::CreatePdfDC(U(dir_ / "no/such/dir/x.pdf"), 600); });
  BoxAnswerer failed({true});
  batch_.OnPrint();
  // p1_right.jpg is still unreadable, yet a single box appears for the whole failed print.
  EXPECT_EQ(failed.seen().size(), 1u);
}

TEST_F(BatchTest, TheDialogsOkRules) {
  {
    CDlg_BatchProcess_ClrMode d(&main_->window);
    EXPECT_EQ(Drive<CDlg_BatchProcess_ClrMode>(d, [](CDlg_BatchProcess_ClrMode* d) {
                EXPECT_FALSE(d->OkButton().isEnabled());
                Click(d->ChoiceButton(3));
                EXPECT_TRUE(d->OkButton().isEnabled());
                // Sent while OK is enabled, so the dialog staying open shows that Return itself is
                // ignored.
                QTest::keyClick(d, Qt::Key_Return);  // ignored
                EXPECT_TRUE(d->isVisible());
                d->OkButton().click();
              }),
              IDOK);
    EXPECT_EQ(d.m_nColorMode, 6);
  }
  {
    CDlg_BatchProcess_Crop d(&main_->window);
    Drive<CDlg_BatchProcess_Crop>(d, [](CDlg_BatchProcess_Crop* d) {
      d->MarginEdit(0).setText("3");
      EXPECT_FALSE(d->OkButton().isEnabled());  // no type yet
      // Back to 0, so that after a type is chosen the next check depends on the margins alone.
      d->MarginEdit(0).setText("0");
      Click(d->WhiteButton());
      EXPECT_FALSE(d->OkButton().isEnabled());  // all margins 0
      d->MarginEdit(3).setText("1");
      EXPECT_TRUE(d->OkButton().isEnabled());
      d->MarginEdit(1).setText("250");
      // The edit corrects its own text at once, so the user sees the value that will be used.
      EXPECT_EQ(d->MarginEdit(1).text(), "100");
      d->MarginSpin(2).setValue(4);
      EXPECT_EQ(d->MarginEdit(2).text(), "4");
      d->OkButton().click();
    });
    EXPECT_EQ((std::vector<int>{d.m_nType, d.m_nLeft, d.m_nTop, d.m_nRight, d.m_nBottom}),
              (std::vector<int>{1, 0, 4, 100, 1}));
  }
  {
    CDlg_BatchProcess_BDQ d(&main_->window);
    EXPECT_EQ(Drive<CDlg_BatchProcess_BDQ>(d, [](CDlg_BatchProcess_BDQ* d) {
                EXPECT_FALSE(d->OkButton().isEnabled());
                d->Slider(1).setValue(0);
                EXPECT_EQ(U8(d->ValueText(1)), "-3");
                EXPECT_TRUE(d->OkButton().isEnabled());
                // Back at neutral, OK is disabled again: the positions count, not whether a slider
                // was touched.
                d->Slider(1).setValue(3);
                EXPECT_FALSE(d->OkButton().isEnabled());
                Click(d->CloseButton());
              }),
              IDCANCEL);
  }
}

}  // namespace
