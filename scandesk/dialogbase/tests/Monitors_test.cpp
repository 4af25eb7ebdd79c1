// The secondary monitor for the second-screen view.
#include "dialogbase/Monitors.h"

#include <gtest/gtest.h>

namespace {

using monitors::Display;

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(Monitors, FirstAttachedNonPrimaryDisplay) {
  const RECT primary{0, 0, 1920, 1080}, left{-1280, -200, 0, 824}, third{1920, 0, 3840, 1200};
  const struct {
    std::vector<Display> displays;
    RECT want;
  } rows[] = {
      {{}, {0, 0, 0, 0}},
      {{{primary, true, true}}, {0, 0, 0, 0}},
      // Left of and above the primary: negative coordinates come back as they are.
      {{{primary, true, true}, {left, false, true}}, left},
      {{{primary, true, true}, {left, false, true}, {third, false, true}}, left},
      {{{left, false, false}, {primary, true, true}, {third, false, true}}, third},
      {{{primary, true, true}, {left, false, false}}, {0, 0, 0, 0}},
  };
  for (const auto& r : rows) EXPECT_TRUE(Same(monitors::SecondMonitorRect(r.displays), r.want));
}

}  // namespace
