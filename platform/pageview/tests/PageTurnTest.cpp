/*
 * Plays rendered snapshot sequences through PageView_AutoPage and records the frame indexes at
 * which it fires or reports a turn. The calls share one detector for the whole process, so a run
 * must begin with a reset or it would inherit the last page of the run before. Noise comes from
 * fixed seeds, which keeps results repeatable while consecutive frames still differ.
 */
#include "pageview/passes/PageTurn.h"

#include <gtest/gtest.h>

#include <vector>

#include "PageFixtures.h"
#include "pageview/passes/PageViewPasses.h"

namespace {

using namespace pageview_test;

// `top` shifts the lines: 80 and 105 are half the 50-pixel line spacing apart, so the new page's
// text falls between the old page's lines.
cv::Mat PageWithText(int top, unsigned seed) {
  cv::Mat page = Paper(640, 480, 200, 230);
  Text(page, cv::Scalar(50, 50, 50), nullptr, top);
  AddNoise(page, 6, seed);
  return page;
}

// A recorded turn: the old page still, a hand sweeping across while the
// sheet turns, the new page still.
std::vector<cv::Mat> TurnSequence() {
  std::vector<cv::Mat> frames;
  unsigned seed = 1;
  for (int i = 0; i < 5; ++i) frames.push_back(PageWithText(80, seed++));
  for (int x = 0; x < 640; x += 80) {
    cv::Mat f = PageWithText(x < 320 ? 80 : 105, seed++);
    cv::rectangle(f, cv::Rect(x, 100, 180, 300), cv::Scalar(120, 150, 200), cv::FILLED);  // the hand
    frames.push_back(f);
  }
  for (int i = 0; i < 6; ++i) frames.push_back(PageWithText(105, seed++));
  return frames;
}

struct Playback {
  std::vector<int> fired;
  std::vector<int> turning;
};

Playback Play(const std::vector<cv::Mat>& frames, bool flicker = false) {
  BYTE flag = 0;
  float value = 0;
  PageView_AutoPage(nullptr, &flag, &value, 1);
  Playback run;
  for (size_t i = 0; i < frames.size(); ++i) {
    cv::Mat f = frames[i];
    // On paper of about 215 the two gains differ by some 32 levels, above the detector's 18, so
    // without its brightness scaling a still page would read as motion.
    if (flicker) f.convertTo(f, -1, i % 2 ? 1.08 : 0.93);
    if (PageView_AutoPage(&f, &flag, &value, 0)) run.fired.push_back(static_cast<int>(i));
    if (flag) run.turning.push_back(static_cast<int>(i));
  }
  return run;
}

TEST(AutoPage, FiresOnceWhenTheTurnedPageComesToRest) {
  const auto frames = TurnSequence();
  for (bool flicker : {false, true}) {
    SCOPED_TRACE(flicker);
    const Playback run = Play(frames, flicker);
    ASSERT_EQ(run.fired.size(), 1u);
    // Index 13 still differs from 12, where the hand was; 14, 15 and 16 are the three still
    // snapshots, so the turn fires at 16.
    EXPECT_GE(run.fired[0], 13) << "only after the new page lies still";
    ASSERT_FALSE(run.turning.empty());
    EXPECT_EQ(run.turning.front(), 5) << "the flag rises with the hand";
    EXPECT_LT(run.turning.back(), run.fired[0]);
  }
}

TEST(AutoPage, FullSizeNoisySnapshotsBehaveAlike) {
  // Camera-sized snapshots, with fresh sensor noise on every one.
  std::vector<cv::Mat> frames;
  unsigned seed = 50;
  for (const cv::Mat& f : TurnSequence()) {
    cv::Mat big;
    // At 3840 columns the detector picks every sixth pixel and averages 4 x 4 picks, so the added
    // noise of 10 falls to about 2.5.
    cv::resize(f, big, cv::Size(), 6, 6, cv::INTER_LINEAR);
    AddNoise(big, 10, seed++);
    frames.push_back(big);
  }
  const Playback run = Play(frames);
  ASSERT_EQ(run.fired.size(), 1u);
  EXPECT_GE(run.fired[0], 13);
}

TEST(AutoPage, SnapshotsOfOneOrFourChannelsWork) {
  for (int code : {cv::COLOR_BGR2GRAY, cv::COLOR_BGR2BGRA}) {
    std::vector<cv::Mat> frames;
    for (const cv::Mat& f : TurnSequence()) {
      cv::Mat c;
      cv::cvtColor(f, c, code);
      frames.push_back(c);
    }
    EXPECT_EQ(Play(frames).fired.size(), 1u) << code;
  }
}

TEST(AutoPage, NoisyStillPageAndAHandThatLeavesNeverFire) {
  std::vector<cv::Mat> still;
  for (unsigned i = 0; i < 40; ++i) still.push_back(PageWithText(80, 100 + i));
  Playback run = Play(still, true);
  EXPECT_TRUE(run.fired.empty());
  EXPECT_TRUE(run.turning.empty());

  std::vector<cv::Mat> visit;
  for (unsigned i = 0; i < 16; ++i) {
    cv::Mat f = PageWithText(80, 200 + i);
    // The hand is gone at index 9 and rest is reached at 12, where the page matches the one kept
    // from index 4, so nothing fires.
    if (i >= 5 && i < 9) cv::rectangle(f, cv::Rect(60 * i, 100, 180, 300), cv::Scalar(120, 150, 200), cv::FILLED);
    visit.push_back(f);
  }
  run = Play(visit);
  EXPECT_TRUE(run.fired.empty());
  EXPECT_FALSE(run.turning.empty());
}

TEST(AutoPage, ResetForgetsATurnInProgress) {
  const auto frames = TurnSequence();
  BYTE flag = 0;
  float value = 0;
  PageView_AutoPage(nullptr, &flag, &value, 1);
  for (size_t i = 0; i < 8; ++i) PageView_AutoPage(&frames[i], &flag, &value, 0);
  ASSERT_EQ(flag, 1);
  EXPECT_EQ(PageView_AutoPage(nullptr, &flag, &value, 1), 0);
  EXPECT_EQ(flag, 0);
  // The rest of the turn now starts from scratch: no page was seen before it.
  int fired = 0;
  // Index 13 becomes the resting page itself, so the later frames have nothing to differ from.
  for (size_t i = 13; i < frames.size(); ++i) fired += PageView_AutoPage(&frames[i], &flag, &value, 0) != 0;
  EXPECT_EQ(fired, 0);
}

}  // namespace
