// The image merge on fixtures: the joined page, the gap by camera model, and
// what Save and closing leave in the book.
#include "book/tests/PreviewFixture.h"
#include "config/BookModel.h"
#include "imaging/CDlg_ImageMerge.h"

#include <QTest>

namespace {

// Merges a grey capture of 2000 by 1500 with a dark one of 1000 by 800 and checks both the joined
// picture and the book. The fake main window supplies the camera model that decides whether a gap
// is offered, and it records each change of the merge and busy flags in order. One test calls
// JoinImages directly; the others go through Run, whose step presses the buttons inside the modal
// loop, and then look at the page count and the newest page file.
class MergeMainWindow : public FakeMainWindow {
 public:
  using FakeMainWindow::FakeMainWindow;
  int CameraModelNumber() const override { return model; }
  void SetImageMergeFlag(bool on) override {
    flag = on;
    flagChanges.push_back(on);
  }
  bool ImageMergeFlag() const override { return flag; }
  void SetMergeBusy(bool on) override { busyChanges.push_back(on); }

  int model = 1;
  bool flag = false;
  std::vector<bool> flagChanges, busyChanges;
};

class ImageMergeTest : public PreviewTest {
 protected:
  void SetUp() override {
    MakeFixtureBooks();
    // No flatten worker: its late notices would open boxes nobody answers.
    data_.SetAutoFlat(0);
    auto main = std::make_unique<MergeMainWindow>(data_);
    // Kept as a typed pointer before ownership moves to main_; it is valid only as long as main_
    // holds this window.
    merge_ = main.get();
    main_ = std::move(main);
    SetUiTextSource(&main_->AppData());
    main_->Start();
    Select(bookA_);
    // A grey first capture and a dark second one.
    first_ = dir_ / "first.png";
    second_ = dir_ / "second.png";
    // OpenCV takes rows before columns, so this is 2000 wide and 1500 high. The two greys differ
    // from each other and from white, so one pixel tells which area it belongs to.
    WriteImage(first_, cv::Mat(1500, 2000, CV_8UC3, cv::Scalar(128, 128, 128)));
    WriteImage(second_, cv::Mat(800, 1000, CV_8UC3, cv::Scalar(20, 20, 20)));
  }

  // Runs the dialog; `step` acts inside its modal loop.
  int Run(std::function<void(CDlg_ImageMerge*)> step) {
    // Each run gets a new dialog, so no gap or direction carries over from an earlier one.
    CDlg_ImageMerge dialog(merge_);
    dialog.m_strFirstImage = U(first_);
    dialog.m_strSecondImage = U(second_);
    WhenModal<CDlg_ImageMerge>(std::move(step));
    return dialog.DoModal();
  }
  std::string NewestPageFile() const {
    const PageRecord* last = bookA_->pages[bookA_->pages.GetSize() - 1];
    return U8(main_->list.GetPagePath(last, true, false));
  }

  MergeMainWindow* merge_ = nullptr;
  std::string first_, second_;
};

TEST_F(ImageMergeTest, JoinedSizesAndWhiteUnderTheSmallerImage) {
  CDlg_ImageMerge dialog(merge_);
  dialog.m_strFirstImage = U(first_);
  dialog.m_strSecondImage = U(second_);
  dialog.GapSlider().setValue(10);
  QImage side = dialog.JoinImages();
  // The width is 2000 + 10 + 1000 = 3010, and the height is that of the taller image.
  EXPECT_EQ(side.size(), QSize(3010, 1500));
  EXPECT_EQ(QColor(side.pixel(2005, 100)), QColor(Qt::white));   // the gap
  EXPECT_EQ(QColor(side.pixel(2500, 1400)), QColor(Qt::white));  // under the second
  // The second image starts at column 2010 and covers rows 0 to 799, so row 100 shows its grey
  // while row 1400 above was background.
  EXPECT_EQ(qGray(side.pixel(2500, 100)), 20);
  dialog.GapSlider().setValue(0);
  dialog.m_bHorizontal = false;
  const QImage stacked = dialog.JoinImages();
  // Stacked without a gap the heights add up to 1500 + 800 = 2300. The point checked next lies in
  // the rows of the second image but beyond its 1000 columns.
  EXPECT_EQ(stacked.size(), QSize(2000, 2300));
  EXPECT_EQ(QColor(stacked.pixel(1500, 2000)), QColor(Qt::white));
  // One image that cannot be loaded gives a null result, not a page with half its content.
  dialog.m_strSecondImage = U(dir_ / "missing.png");
  EXPECT_TRUE(dialog.JoinImages().isNull());
}

TEST_F(ImageMergeTest, SaveFilesTheJoinedPageAtTheEnd) {
  const int before = bookA_->pages.GetSize();
  EXPECT_EQ(Run([](CDlg_ImageMerge* d) {
              EXPECT_TRUE(d->GapSlider().isVisible());
              d->GapSlider().setValue(10);
              d->SaveButton().click();
            }),
            IDOK);
  ASSERT_EQ(bookA_->pages.GetSize(), before + 1);
  const QImage page(QString::fromStdString(NewestPageFile()));
  EXPECT_EQ(page.size(), QSize(3010, 1500));
  // Compared with a limit instead of exact white, which leaves room for small changes when the
  // page is stored and read back.
  EXPECT_GT(qGray(page.pixel(2500, 1400)), 240);
  EXPECT_EQ(merge_->flagChanges, (std::vector<bool>{true, false}));
  EXPECT_EQ(merge_->busyChanges, (std::vector<bool>{true, false}));
  // The old page count is the index of the added page, which must also have become the current
  // one.
  EXPECT_EQ(main_->list.GetCurrentPage(), bookA_->pages[before]);
}

TEST_F(ImageMergeTest, CameraModelsWithoutAGapStackWithoutOne) {
  for (int model : {0, 5, 8}) {
    merge_->model = model;
    // Read again for each model, because every round adds a page.
    const int before = bookA_->pages.GetSize();
    Run([](CDlg_ImageMerge* d) {
      EXPECT_FALSE(d->GapSlider().isVisible());
      EXPECT_FALSE(d->GapLabel().isVisible());
      d->GapSlider().setValue(40);  // not reachable by the operator; ignored
      QTest::mouseClick(&d->VerticalButton(), Qt::LeftButton);
      d->SaveButton().click();
    });
    ASSERT_EQ(bookA_->pages.GetSize(), before + 1) << model;
    // A gap of 40 would have made the height 2340; 2300 shows that the hidden slider had no
    // effect.
    EXPECT_EQ(QImage(QString::fromStdString(NewestPageFile())).size(), QSize(2000, 2300)) << model;
  }
}

TEST_F(ImageMergeTest, ClosingOrAFailedSaveAddsNoPage) {
  const int before = bookA_->pages.GetSize();
  EXPECT_EQ(Run([](CDlg_ImageMerge* d) { QTest::mouseClick(&d->CloseButton(), Qt::LeftButton); }), IDCANCEL);
  EXPECT_EQ(Run([](CDlg_ImageMerge* d) { d->close(); }), IDCANCEL);
  EXPECT_EQ(bookA_->pages.GetSize(), before);

  // A category cannot take the page: the dialog stays, the flag is cleared.
  Select(bookA_->parent);
  // The answers are prepared before the dialog runs, because the boxes open inside the click on
  // Save.
  BoxAnswerer boxes({true, true});
  EXPECT_EQ(Run([](CDlg_ImageMerge* d) {
              d->SaveButton().click();
              // A failed save does not end the modal loop, so the step has to close the dialog
              // itself before Run can return.
              EXPECT_TRUE(d->isVisible());
              QTest::mouseClick(&d->CloseButton(), Qt::LeftButton);
            }),
            IDCANCEL);
  EXPECT_EQ(boxes.seen().size(), 2u);
  EXPECT_FALSE(merge_->flag);
  EXPECT_EQ(bookA_->pages.GetSize(), before);
  // Neither cancelling nor a failed save may delete the two captures.
  EXPECT_TRUE(win::FileExists(first_));
  EXPECT_TRUE(win::FileExists(second_));
}

}  // namespace
