#include "imaging/core/DeskewAnimationSteps.h"

#include <gtest/gtest.h>

using namespace scandesk::imaging;

TEST(DeskewAnimationSteps, TurnAndFlightPlans) {
  struct Case {
    float start;
    std::vector<float> turn;
    AnimRect image, list;
    int pages;
    size_t flightSteps;
    int lastY;  // y of the first step after the start, -1 when none
  } cases[] = {
      // No skew: no turn; the flight goes from x 100 to 1100 (20 steps).
      {0, {}, {100, 100, 400, 500}, {900, 0, 1200, 800}, 0, 20, -1},
      {-5, {-3, -1, 0}, {100, 100, 400, 500}, {900, 0, 1200, 800}, 0, 20, -1},
      {7, {5, 3, 1, 0}, {100, 100, 400, 500}, {900, 0, 1200, 800}, 3, 20, -1},
      {1, {0}, {100, 100, 400, 500}, {900, 0, 1200, 800}, 1, 20, -1},
      // The page list's left + 200 lies left of the image: no flight.
      {4, {2, 0}, {1000, 100, 1300, 500}, {700, 0, 1000, 800}, 2, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    EXPECT_EQ(TurnAngles(c.start), c.turn);
    const std::vector<FlightStep> steps = FlightSteps(c.image, c.list, c.pages);
    ASSERT_EQ(steps.size(), c.flightSteps);
    if (steps.empty()) continue;
    // Starts at the image's top-left at full size, 50 pixels a step, 0.9 smaller each.
    EXPECT_EQ(steps[0].x, c.image.left);
    EXPECT_EQ(steps[0].y, c.image.top);
    EXPECT_EQ(steps[0].width, c.image.Width());
    EXPECT_EQ(steps[1].x, c.image.left + 50);
    EXPECT_EQ(steps[1].width, static_cast<int>(c.image.Width() * 0.9f));
    // On the line toward the row of the new thumbnail (at most the fourth).
    const float targetY = static_cast<float>(c.list.top + 130 + 170 * std::min(c.pages, 3));
    const float slope = (targetY - c.image.top) / (c.list.left + 200.0f - c.image.left);
    EXPECT_NEAR(steps.back().y, c.image.top + slope * (steps.back().x - c.image.left), 1.0);
  }
}

TEST(DeskewAnimationSteps, CornersMapIntoTheDisplayAndTheImageFitsTheirBox) {
  const AnimPoint corners[4] = {{1600, 200}, {400, 100}, {300, 1300}, {1500, 1400}};
  AnimPoint mapped[4];
  // A 2000 x 1500 capture shown in 800 x 600 at (10, 20): 0.4 on each axis.
  MapPreviewPoints({10, 20, 810, 620}, 2000, 1500, corners, mapped);
  EXPECT_EQ(mapped[0].x, 650);
  EXPECT_EQ(mapped[0].y, 100);
  EXPECT_EQ(mapped[2].x, 130);
  EXPECT_EQ(mapped[2].y, 540);
  // Box 130..650 x 60..580 moved by (5, 5); a 600 x 300 image fits its width.
  const AnimRect r = ImageShowRect(mapped, {5, 5}, 600, 300);
  EXPECT_EQ(r.left, 135);
  EXPECT_EQ(r.Width(), 520);
  EXPECT_EQ(r.Height(), 260);
  EXPECT_EQ(r.top, 65 + (520 - 260) / 2);
  // No display: every corner at the display's origin, an empty rectangle.
  MapPreviewPoints({}, 0, 0, corners, mapped);
  EXPECT_EQ(ImageShowRect(mapped, {}, 600, 300).Width(), 0);
}
