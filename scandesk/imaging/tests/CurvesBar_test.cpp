// The curves bar of the preview on the fake main window: page types, the
// records it stores before its jobs, the tool states and the job parameters.
#include "book/tests/PreviewFixture.h"
#include "config/BookModel.h"
#include "roles/BusyJobs.h"
#include "imaging/CDlg_ImgOperator_AlphaBK.h"

namespace {

// Calls the handlers of the curves bar and watches the jobs it hands to the main window. SetUp
// installs a job hook that runs nothing: it copies the job, the two type fields of the current
// page and the configuration text of that moment, then returns 0. Because the copy is taken inside
// the hook, a test can tell what was stored before a job started from what came later. The tests
// select a page, fill the type box, call handlers, and then compare the recorded jobs, the page
// record and the button states.
struct SeenJob {
  BusyJob job;
  bool paperType;
  int scanPaperType;
  std::string storedConfig;
};

class CurvesBarTest : public PreviewTest {
 protected:
  void SetUp() override {
    MakeFixtureBooks();
    ShowBookA();
    // The hook reads the current page directly, so a test that lets a job start must have a page
    // selected.
    main_->busyJobs = [this](const BusyJob& job) {
      const PageRecord* page = main_->list.GetCurrentPage();
      jobs_.push_back({job, page->PaperType, page->ScanPaperType, ConfigXml()});
      return 0;
    };
  }
  CDlg_ImgOperator_AlphaBK& Bar() { return main_->preview.CurvePanel(); }
  PageRecord* Show(int index) {
    PageRecord* page = main_->list.SelectPageAt(index);
    Bar().FillPageTypeBox();
    return page;
  }
  // Setting the index alone applies nothing to the page, so the selection handler is called by
  // hand, as a choice by the operator would do.
  void Choose(int item) {
    Bar().PageTypeBox().setCurrentIndex(item);
    Bar().OnCbnSelchangePageType();
  }

  std::vector<SeenJob> jobs_;
};

TEST_F(CurvesBarTest, KeepSourceLeavesOnlyTheBoxAndFlattenOn) {
  Show(1);  // p2 is stored with page type 2
  ASSERT_EQ(Bar().PageTypeBox().currentIndex(), 2);
  // With item 2 in the box this starts no job and leaves the dot tools off.
  Bar().OnBnClickedAuto();
  EXPECT_TRUE(jobs_.empty());
  EXPECT_TRUE(Bar().PageTypeBox().isEnabled());
  EXPECT_FALSE(Bar().FlatButton().IsDisabled());
  EXPECT_TRUE(Bar().AutoButton().IsDisabled());
  EXPECT_TRUE(Bar().RemoveAllButton().IsDisabled());
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Bar().Tool(i).IsDisabled()) << i;
  EXPECT_FALSE(Bar().RemoveFingerBox().isEnabled());
  // Another type turns the tools on again.
  Choose(0);
  EXPECT_FALSE(Bar().AutoButton().IsDisabled());
  EXPECT_TRUE(Bar().RemoveFingerBox().isEnabled());
}

TEST_F(CurvesBarTest, PageTypeIsStoredBeforeTheAutomaticDots) {
  PageRecord* page = Show(0);
  Choose(1);  // single page
  Choose(0);  // spread
  ASSERT_EQ(jobs_.size(), 2u);
  EXPECT_EQ(jobs_[0].job.code, 7);
  // The first value follows the paper type: 0 for the single page, 1 for the spread in the second
  // job. ScanPaperType takes the box item itself, 1 and then 0.
  EXPECT_EQ((std::vector<int>{jobs_[0].job.p1, jobs_[0].job.p2, jobs_[0].job.p3}), (std::vector<int>{0, 1, 0}));
  EXPECT_FALSE(jobs_[0].paperType);
  EXPECT_EQ(jobs_[0].scanPaperType, 1);
  EXPECT_EQ(jobs_[1].job.p1, 1);
  EXPECT_TRUE(jobs_[1].paperType);
  EXPECT_EQ(jobs_[1].scanPaperType, 0);
  // The store on disk already held the change when the job ran.
  EXPECT_NE(jobs_[0].storedConfig, jobs_[1].storedConfig);
  EXPECT_TRUE(page->PaperType);
  EXPECT_TRUE(Bar().m_bHandTool);
  EXPECT_TRUE(Bar().Tool(3).IsChecked());
  EXPECT_FALSE(Bar().Tool(0).IsChecked());
  EXPECT_FALSE(Bar().FlatButton().IsDisabled());
}

TEST_F(CurvesBarTest, FlattenChangesOnlyPaperTypeAndEndsOnTheHand) {
  PageRecord* page = Show(0);
  page->Seal = true;
  page->ScanPaperType = 1;
  Bar().FillPageTypeBox();
  // The box now says spread while the page still holds ScanPaperType 1. Flatten takes PaperType
  // from the box but must leave ScanPaperType at 1.
  Bar().PageTypeBox().setCurrentIndex(0);  // spread, not yet applied
  Bar().RemoveFingerBox().setChecked(true);
  Bar().OnBnClickedAddDot();
  EXPECT_FALSE(Bar().m_bHandTool);
  Bar().OnBnClickedFlat();
  ASSERT_EQ(jobs_.size(), 1u);
  const BusyJob& j = jobs_[0].job;
  EXPECT_EQ(j.code, 11);
  EXPECT_EQ((std::vector<int>{j.p1, j.p2, j.p3, j.p4, j.p5}), (std::vector<int>{1, 1, 1, 1, 0}));
  EXPECT_TRUE(jobs_[0].paperType);
  EXPECT_EQ(page->ScanPaperType, 1);
  EXPECT_TRUE(Bar().m_bHandTool);
  EXPECT_TRUE(Bar().Tool(3).IsChecked());
  EXPECT_TRUE(Bar().FlatButton().isEnabled());
}

TEST_F(CurvesBarTest, RemoveAllDisablesFlattenUntilTheAddTool) {
  Show(0);
  Bar().OnBnClickedRemoveAll();
  EXPECT_TRUE(Bar().FlatButton().IsDisabled());
  EXPECT_TRUE(Bar().Tool(3).IsChecked());
  // Choosing the move tool is not enough to bring Flatten back. Choosing the add tool is, even
  // before a dot has been placed.
  Bar().OnBnClickedMoveDot();
  EXPECT_TRUE(Bar().FlatButton().IsDisabled());
  EXPECT_TRUE(Bar().Tool(2).IsChecked());
  EXPECT_FALSE(Bar().Tool(3).IsChecked());
  Bar().OnBnClickedAddDot();
  EXPECT_FALSE(Bar().FlatButton().IsDisabled());
}

TEST_F(CurvesBarTest, NoCurrentPageRunsNothing) {
  // Without a book there is no current page: the box falls back to item 0, and both handlers must
  // return before they reach the job hook.
  main_->list.SetBookNode(nullptr);
  Bar().FillPageTypeBox();
  EXPECT_EQ(Bar().PageTypeBox().currentIndex(), 0);
  Bar().OnBnClickedAuto();
  Bar().OnBnClickedFlat();
  EXPECT_TRUE(jobs_.empty());
}

}  // namespace
