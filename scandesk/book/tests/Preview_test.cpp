// The preview panel: its three views laid out by the shown flags, half
// focus on a double click, and the save question before an edit is lost.
#include <filesystem>

#include "book/tests/PreviewFixture.h"
#include "book/CDlg_FileList.h"
#include "pageview/view/PageView.h"

namespace {

struct Span {
  int left, right;
  bool operator==(const Span&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Span& s) { return os << s.left << ".." << s.right; }
Span SpanOf(const RECT& r) { return {r.left, r.right}; }

TEST_F(PreviewTest, ViewsAreLaidOutByTheShownFlags) {
  MakeFixtureBooks();
  FakeMainWindow& m = StartPanels();
  CDlg_ImgPreview& p = m.preview;
  for (int i = 0; i < 3; ++i) EXPECT_NE(p.ViewHandle(i), 0) << i;
  p.resize(1001, 600);
  struct Case {
    bool single, left, right;
    Span s, l, r;
  } cases[] = {
      {true, true, true, {0, 400}, {400, 700}, {700, 1001}},
      {false, true, true, {0, 1001}, {0, 500}, {500, 1001}},
      {false, true, false, {0, 1001}, {0, 1001}, {0, 1001}},
      {true, false, false, {0, 1001}, {0, 1001}, {0, 1001}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.single << c.left << c.right);
    p.SetViewLayout(c.single, c.left, c.right);
    EXPECT_EQ(SpanOf(p.ViewRect(0)), c.s);
    EXPECT_EQ(SpanOf(p.ViewRect(1)), c.l);
    EXPECT_EQ(SpanOf(p.ViewRect(2)), c.r);
  }
  // A tool panel sits centred over the active view, 2 px above the bottom.
  p.SetViewLayout(false, true, true);
  p.SetShowMode(2);
  EXPECT_EQ(p.PanelPlacement(QSize(200, 40)), QRect(500 + (501 - 200) / 2 + 1, 600 - 2 - 40, 200, 40));
}

TEST_F(PreviewTest, DoubleClickFocusesOneHalfAndBringsBothBack) {
  MakeFixtureBooks();
  WriteHalves("p1", {400, 500});
  FakeMainWindow& m = ShowBookA();
  CDlg_ImgPreview& p = m.preview;
  p.resize(1000, 600);
  p.SetViewLayout(false, true, true);
  for (int index : {1, 2}) {
    SCOPED_TRACE(index);
    p.SetShowMode(index);
    p.SendMessage(WM_PAGEVIEW_DBLCLK, index, 0);
    EXPECT_EQ(m.uiMode, 6);
    EXPECT_TRUE(m.halfFocus);
    EXPECT_FALSE(p.IsViewShown(0));
    EXPECT_EQ(p.IsViewShown(1), index == 1);
    EXPECT_EQ(p.IsViewShown(2), index == 2);
    EXPECT_EQ(SpanOf(p.ViewRect(index)), (Span{0, 1000}));
    p.SendMessage(WM_PAGEVIEW_DBLCLK, index, 0);
    EXPECT_EQ(m.uiMode, 0);
    EXPECT_FALSE(m.halfFocus);
    EXPECT_TRUE(p.IsViewShown(1) && p.IsViewShown(2));
    EXPECT_FALSE(p.IsViewShown(0));
  }
  EXPECT_EQ(m.exitCapture, 2);
  EXPECT_EQ(m.enterCapture, 2);

  // In assist mode, or on a half without its file, the double click does nothing.
  m.uiMode = 2;
  p.SendMessage(WM_PAGEVIEW_DBLCLK, 1, 0);
  EXPECT_EQ(m.uiMode, 2);
  m.uiMode = 0;
  ASSERT_TRUE(std::filesystem::remove(BookAPath("Processed/p1_left.jpg")));
  p.SetShowMode(1);
  p.SendMessage(WM_PAGEVIEW_DBLCLK, 1, 0);
  EXPECT_EQ(m.uiMode, 0);
}

TEST_F(PreviewTest, ClicksInABookWithoutPagesChangeNothing) {
  MakeFixtureBooks();
  FakeMainWindow& m = StartPanels();
  Select(bookB_);
  CDlg_ImgPreview& p = m.preview;
  p.SetShowMode(1);
  p.SendMessage(WM_PAGEVIEW_ACTIVATE, 2, 0);
  EXPECT_EQ(p.GetShowMode(), 1);
  p.SendMessage(WM_PAGEVIEW_DBLCLK, 2, 0);
  EXPECT_EQ(m.uiMode, 0);
  EXPECT_EQ(m.exitCapture, 0);
}

TEST_F(PreviewTest, AnEditedViewIsAskedAboutAndCommittedByItsOwnIndex) {
  MakeFixtureBooks();
  FakeMainWindow& m = ShowBookA();
  CDlg_ImgPreview& p = m.preview;
  // The right view holds the edit, the left one is active: the question
  // before a page change commits the right view.
  p.SetShowMode(1);
  p.SetViewModified(2);
  {
    BoxAnswerer answer({true});
    m.list.OnBeforeSelect();
    ASSERT_EQ(answer.seen().size(), 1u);
    EXPECT_EQ(answer.seen()[0].message, m.AppData().UiTexts()[UiTextId::MessageBox_ProcessedSave_Tooltip]);
  }
  EXPECT_EQ(m.commits, std::vector<int>{2});
  EXPECT_FALSE(p.IsViewModified(2));
  // Asked once: a second call returns at once.
  EXPECT_TRUE(p.ConfirmSaveView(2));
  EXPECT_EQ(m.commits.size(), 1u);

  struct Case {
    int view;
    bool ok, commitSucceeds;
    bool result, flagAfter;
    std::vector<int> commits, shownSource;
  } cases[] = {
      {0, true, true, true, false, {0}, {}},
      {1, true, false, false, true, {1}, {}},  // the save failed: edit and flag stay
      {1, false, true, false, false, {}, {1}},  // declined: the view shows its source again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.view << c.ok << c.commitSucceeds);
    m.commits.clear();
    m.shownSource.clear();
    m.commitSucceeds = c.commitSucceeds;
    p.SetViewModified(c.view);
    BoxAnswerer answer({c.ok});
    EXPECT_EQ(p.ConfirmSaveView(c.view), c.result);
    EXPECT_EQ(p.IsViewModified(c.view), c.flagAfter);
    EXPECT_EQ(m.commits, c.commits);
    EXPECT_EQ(m.shownSource, c.shownSource);
    // A failed save is reported after the question.
    EXPECT_EQ(answer.seen().size(), c.ok && !c.commitSucceeds ? 2u : 1u);
    p.ClearViewModified(c.view);
  }
  // Nothing unsaved, or no such view: no question.
  BoxAnswerer none({});
  EXPECT_TRUE(p.ConfirmSaveView(0));
  EXPECT_TRUE(p.ConfirmSaveView(-1));
  EXPECT_TRUE(none.seen().empty());
}

TEST_F(PreviewTest, EnteringCropModeTwiceHidesThePanelButStaysInTheLibraryCall) {
  MakeFixtureBooks();
  WriteHalves("p1", {400, 500});
  FakeMainWindow& m = ShowBookA();
  CDlg_ImgPreview& p = m.preview;
  p.SetShowMode(1);
  p.EnterCropMode();
  EXPECT_TRUE(PageView_IsCroping(p.GetActiveView()));
  EXPECT_TRUE(p.CropPanel().isVisibleTo(&p));
  p.EnterCropMode();
  EXPECT_FALSE(PageView_IsCroping(p.GetActiveView()));
  EXPECT_FALSE(p.CropPanel().isVisibleTo(&p));
  // Activating a half never shows the curve bar, even in curve mode.
  PageView_StartCurve(p.ViewHandle(2), 1);
  p.SendMessage(WM_PAGEVIEW_ACTIVATE, 2, 0);
  EXPECT_EQ(p.GetShowMode(), 2);
  EXPECT_FALSE(p.CurvePanel().isVisibleTo(&p));
}

}  // namespace
