// A V4L2 driver's controls as the property page lists and sets them.
#include <gtest/gtest.h>

#include "vx/booth/tests/FakeV4l2Driver.h"

namespace {

using Kind = vxbooth::CameraControl::Kind;

TEST(CameraControls, ListsTheUsableKindsInDriverOrderAndLeavesTheRestOut) {
  FakeV4l2Driver driver;
  auto controls = vxbooth::V4l2ControlsOver(driver.Ioctl());
  const auto list = controls->List();
  // Contrast is disabled; the class heading and the string control have no editor.
  std::vector<uint32_t> ids;
  for (const auto& c : list) ids.push_back(c.id);
  // The driver walks its table by ascending id, so this is id order and not the order in which the
  // fake adds its entries.
  EXPECT_EQ(ids, (std::vector<uint32_t>{V4L2_CID_BRIGHTNESS, V4L2_CID_AUTO_WHITE_BALANCE,
                                        V4L2_CID_POWER_LINE_FREQUENCY, V4L2_CID_WHITE_BALANCE_TEMPERATURE,
                                        V4L2_CID_PAN_RESET, FakeV4l2Driver::kLongName,
                                        FakeV4l2Driver::kIntegerMenu}));
  // An assertion, because the checks below index the list up to entry 6.
  ASSERT_EQ(list.size(), 7u);

  EXPECT_EQ(list[0].kind, Kind::kInteger);
  EXPECT_EQ(list[0].name, "Brightness");
  EXPECT_EQ(list[0].minimum, -64);
  EXPECT_EQ(list[0].maximum, 64);
  EXPECT_EQ(list[0].defaultValue, 0);
  EXPECT_EQ(list[1].kind, Kind::kBoolean);
  // A menu keeps only the indices the driver answers for.
  EXPECT_EQ(list[2].kind, Kind::kMenu);
  // The driver's range is 0..2 but it fails the query for index 1. The second item keeps driver
  // index 2, not its position 1, since that index is what gets written back.
  EXPECT_EQ(list[2].items, (std::vector<std::pair<int, std::string>>{{0, "Disabled"}, {2, "60 Hz"}}));
  EXPECT_TRUE(list[3].inactive) << "automatic white balance is on";
  EXPECT_EQ(list[3].step, 10);
  EXPECT_EQ(list[4].kind, Kind::kButton);
  EXPECT_FALSE(list[4].defaultValue.has_value());
  EXPECT_EQ(list[5].name, "ISO Sensitivity, 32 bytes long!!") << "a name that fills its array has no NUL";
  // Integer menus have no names; their 64-bit values are shown as decimal text.
  EXPECT_EQ(list[6].items, (std::vector<std::pair<int, std::string>>{{0, "100000000"}, {1, "200000000"}}));
}

TEST(CameraControls, ValuesAreReadAndWrittenAndTheFlagsFollowTheChange) {
  FakeV4l2Driver driver;
  auto controls = vxbooth::V4l2ControlsOver(driver.Ioctl());
  // The current value 10 differs from the default 0, so a mix-up of the two would show.
  EXPECT_EQ(controls->Get(V4L2_CID_BRIGHTNESS), 10);
  EXPECT_TRUE(controls->Set(V4L2_CID_AUTO_WHITE_BALANCE, 0));
  EXPECT_EQ(driver.values[V4L2_CID_AUTO_WHITE_BALANCE], 0);
  // Needs a fresh list: the flag is worked out when the control is queried, and the earlier write
  // turned automatic mode off.
  EXPECT_FALSE(controls->List()[3].inactive) << "manual white balance is usable now";
  // Contrast exists but is disabled, and the driver refuses it just as it refuses an unknown id.
  EXPECT_FALSE(controls->Set(V4L2_CID_CONTRAST, 3));
  EXPECT_FALSE(controls->Get(0x12345678).has_value());
}

TEST(CameraControls, ANodeThatCannotBeOpenedHasNoControls) {
  EXPECT_EQ(vxbooth::OpenV4l2Controls("/nonexistent/video9"), nullptr);
}

}  // namespace
