// The flatten preview on fixture images: the stored threshold, the passes
// each change makes on the two halves, and closing during a pass.
#include <QTest>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "book/tests/PreviewFixture.h"
#include "config/AppSettings.h"
#include "imaging/CDlg_FlatPreview.h"

namespace {

// Records every pass: which view (1 left, 2 right), the value, and whether
// the view still existed when the pass ended.
class RecordingFlatPreview : public CDlg_FlatPreview {
 public:
  struct Pass {
    int index, value;
    bool viewAliveAtEnd;
  };
  using CDlg_FlatPreview::CDlg_FlatPreview;

  // Copies the matching passes under the lock, because a right pass may add its record from
  // another thread. The copy keeps the order in which the passes ended.
  std::vector<Pass> Passes(int index) {
    std::lock_guard lock(mutex_);
    std::vector<Pass> out;
    for (const Pass& p : passes_)
      if (p.index == index) out.push_back(p);
    return out;
  }
  // Atomic because a test changes it while a right pass may be reading it.
  std::atomic<int> rightDelayMs{0};

 protected:
  int RunPass(int view, int threshold) override {
    // The view is identified before the delay and the pass, while its handle is still known to be
    // current.
    const int index = view == ViewHandle(1) ? 1 : view == ViewHandle(2) ? 2 : 0;
    if (index == 2 && rightDelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(rightDelayMs.load()));
    const int r = CDlg_FlatPreview::RunPass(view, threshold);
    // The lock is taken only after the pass, so a slow right pass does not hold up the left one or
    // a reader.
    std::lock_guard lock(mutex_);
    // Closing sets the handles to 0, so a view destroyed during its pass would no longer match
    // here.
    passes_.push_back({index, threshold, view != 0 && ViewHandle(index) == view});
    return r;
  }

 private:
  std::mutex mutex_;
  std::vector<Pass> passes_;
};

class FlatPreviewTest : public PreviewTest {
 protected:
  void SetUp() override {
    MakeFixtureBooks();
    StartPanels();
    for (const char* name : {"Source.jpg", "Left.jpg", "Right.jpg"})
      WriteImage(dir_ / (std::string("~Temp/") + name), Picture(400, 300));
  }
  void Open(RecordingFlatPreview& d) {
    d.m_strSourcePath = U(dir_ / "~Temp/Source.jpg");
    d.m_strLeftPath = U(dir_ / "~Temp/Left.jpg");
    d.m_strRightPath = U(dir_ / "~Temp/Right.jpg");
  }
  std::u16string& Stored() { return data_.Settings().Threshold_FlatToBlackWhite; }
};

TEST_F(FlatPreviewTest, AStoredValueOutsideTheRangeOpensAt51) {
  // One value lies below the range and one above it; both must lead to the same default.
  for (const char16_t* stored : {u"0", u"150"}) {
    Stored() = stored;
    RecordingFlatPreview d(main_.get(), &main_->preview);
    Open(d);
    WhenModal<RecordingFlatPreview>([](RecordingFlatPreview* d) {
      EXPECT_EQ(d->Slider().value(), 51);
      EXPECT_EQ(d->UpDown().value(), 51);
      EXPECT_EQ(d->Edit().text(), "51");
      for (int i = 0; i < 3; ++i) EXPECT_NE(d->ViewHandle(i), 0);
      d->OnBnClickedClose();
    });
    d.DoModal();
    // The default is written back to the settings, not just shown.
    EXPECT_EQ(U8(Stored()), "51");
    const auto left = d.Passes(1), right = d.Passes(2);
    // Opening alone runs one pass for each half, without any change of the slider.
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(right.size(), 1u);
    EXPECT_EQ(left[0].value, 51);
    EXPECT_EQ(right[0].value, 51);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(d.ViewHandle(i), 0);
  }
}

TEST_F(FlatPreviewTest, EachPositionStoresOnceAndRunsOnePassPair) {
  Stored() = u"40";
  RecordingFlatPreview d(main_.get(), &main_->preview);
  Open(d);
  WhenModal<RecordingFlatPreview>([this](RecordingFlatPreview* d) {
    d->Slider().setValue(41);
    // Waiting after each change lets the right pass finish, so no value is replaced while it waits
    // and the full list can be compared.
    d->WaitForRightView();
    EXPECT_EQ(U8(Stored()), "41");
    EXPECT_EQ(d->Edit().text(), "41");
    QTest::keyClick(&d->Slider(), Qt::Key_Right);  // 42
    d->WaitForRightView();
    d->UpDown().stepUp();  // 43
    d->WaitForRightView();
    d->Edit().setText("44");
    d->WaitForRightView();
    EXPECT_EQ(d->Slider().value(), 44);
    d->OnBnClickedClose();
  });
  d.DoModal();
  EXPECT_EQ(U8(Stored()), "44");
  std::vector<int> left, right;
  for (const auto& p : d.Passes(1)) left.push_back(p.value);
  for (const auto& p : d.Passes(2)) right.push_back(p.value);
  // 40 comes from opening; 41 to 44 come from the slider, the arrow key, the spin box and the text
  // box. A control updating the others must not start a second pass for the same value.
  EXPECT_EQ(left, (std::vector<int>{40, 41, 42, 43, 44}));
  EXPECT_EQ(right, (std::vector<int>{40, 41, 42, 43, 44}));
}

TEST_F(FlatPreviewTest, FastChangesEndWithTheLastValueAndCloseWaitsForThePass) {
  Stored() = u"10";
  RecordingFlatPreview d(main_.get(), &main_->preview);
  Open(d);
  // Set before the dialog opens, so the opening pass for 10 is slow too and the changes pile up
  // behind it.
  d.rightDelayMs = 60;
  WhenModal<RecordingFlatPreview>([](RecordingFlatPreview* d) {
    for (int v = 11; v <= 30; ++v) d->Slider().setValue(v);
    d->WaitForRightView();
    d->Slider().setValue(31);
    d->rightDelayMs = 300;
    d->Slider().setValue(32);
    // Gives a right pass time to start, so that closing meets one that is still in its delay.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    d->OnBnClickedClose();  // the pass for 32 may still run
  });
  d.DoModal();
  const auto left = d.Passes(1), right = d.Passes(2);
  ASSERT_FALSE(left.empty());
  EXPECT_EQ(left.back().value, 32);
  // Never more right passes than changes, each on a live view, and the
  // waiting value replaced rather than queued.
  ASSERT_FALSE(right.empty());
  // Opening offers 10 and the changes offer 11 to 32, which makes 23 values. Fewer than 22 passes
  // means that at least two values never ran.
  EXPECT_LT(right.size(), 22u);
  for (const auto& p : right) EXPECT_TRUE(p.viewAliveAtEnd) << p.value;
  // 30 ended the fast run and was waited for, so it must have been shown.
  bool sawThirty = false;
  for (const auto& p : right) sawThirty |= p.value == 30;
  EXPECT_TRUE(sawThirty);
}

}  // namespace
