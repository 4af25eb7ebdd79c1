// The property page over a driver: one editor per control, changes sent at
// once, rows that follow one another, and the defaults.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

#include "vx/booth/tests/FakeV4l2Driver.h"
#include "vx/booth/PropertyDialog.h"

namespace {

// Finds a row's widget by object name and class together, so a null result can also mean that the
// control got the wrong kind of editor.
template <class W>
W* Editor(QWidget& dialog, uint32_t id, const char* prefix = "control_") {
  return dialog.findChild<W*>(QString("%1%2").arg(prefix).arg(id));
}

TEST(PropertyDialog, ShowsTheDriverValuesAndSendsEachChangeAtOnce) {
  FakeV4l2Driver driver;
  auto controls = vxbooth::V4l2ControlsOver(driver.Ioctl());
  vxbooth::PropertyDialog dialog(*controls, "Cam", nullptr);
  EXPECT_EQ(dialog.windowTitle(), "Cam properties");

  auto* brightness = Editor<QSlider>(dialog, V4L2_CID_BRIGHTNESS);
  auto* number = Editor<QSpinBox>(dialog, V4L2_CID_BRIGHTNESS, "value_");
  auto* automatic = Editor<QCheckBox>(dialog, V4L2_CID_AUTO_WHITE_BALANCE);
  auto* temperature = Editor<QSlider>(dialog, V4L2_CID_WHITE_BALANCE_TEMPERATURE);
  auto* power = Editor<QComboBox>(dialog, V4L2_CID_POWER_LINE_FREQUENCY);
  auto* reset = Editor<QPushButton>(dialog, V4L2_CID_PAN_RESET);
  ASSERT_TRUE(brightness && number && automatic && temperature && power && reset);
  EXPECT_EQ(brightness->minimum(), -64);
  EXPECT_EQ(brightness->value(), 10);
  EXPECT_EQ(number->value(), 10);
  EXPECT_TRUE(automatic->isChecked());
  EXPECT_EQ(power->currentText(), "60 Hz");
  EXPECT_FALSE(temperature->isEnabled()) << "inactive under automatic white balance";
  // Filling the sliders and boxes with the driver's values changes them as well, and those changes
  // must not be sent back as if the user had made them.
  EXPECT_TRUE(driver.writes.empty()) << "opening the page changes nothing";

  // The number and the slider follow each other, yet the list below holds a single brightness
  // write, so the echo between them must not reach the driver.
  number->setValue(20);
  automatic->click();
  // Emitted by hand because QComboBox sends `activated` only for a user's choice, not when code
  // changes the current item.
  power->activated(power->findText("Disabled"));
  // A button has no value of its own; pressing it writes 1.
  reset->click();
  EXPECT_EQ(driver.writes, (std::vector<std::pair<uint32_t, int>>{{V4L2_CID_BRIGHTNESS, 20},
                                                                   {V4L2_CID_AUTO_WHITE_BALANCE, 0},
                                                                   {V4L2_CID_POWER_LINE_FREQUENCY, 0},
                                                                   {V4L2_CID_PAN_RESET, 1}}));
  EXPECT_EQ(brightness->value(), 20);
  EXPECT_TRUE(temperature->isEnabled()) << "the row follows the automatic mode it depends on";
}

TEST(PropertyDialog, DefaultsSetEveryControlBackButSkipOnesMadeInactive) {
  FakeV4l2Driver driver;
  // Set before the dialog is built, so the temperature starts out active and would be reset if its
  // flag were not read again along the way.
  driver.values[V4L2_CID_AUTO_WHITE_BALANCE] = 0;
  auto controls = vxbooth::V4l2ControlsOver(driver.Ioctl());
  vxbooth::PropertyDialog dialog(*controls, "Cam", nullptr);
  ASSERT_NE(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::RestoreDefaults), nullptr);
  // Rows are handled in id order. Writing 1 to automatic white balance makes the temperature
  // inactive, so its default of 4600 is never sent. The reset button has no default and is not
  // pressed, which is why it is missing from the list as well.
  dialog.RestoreDefaults();
  // Automatic white balance comes back first, so the temperature is left alone.
  EXPECT_EQ(driver.writes, (std::vector<std::pair<uint32_t, int>>{{V4L2_CID_BRIGHTNESS, 0},
                                                                   {V4L2_CID_AUTO_WHITE_BALANCE, 1},
                                                                   {V4L2_CID_POWER_LINE_FREQUENCY, 1},
                                                                   {FakeV4l2Driver::kLongName, 100},
                                                                   {FakeV4l2Driver::kIntegerMenu, 0}}));
  // The rows are read back after the reset: brightness started at 10 and now shows its default.
  EXPECT_EQ(Editor<QSlider>(dialog, V4L2_CID_BRIGHTNESS)->value(), 0);
  EXPECT_FALSE(Editor<QSlider>(dialog, V4L2_CID_WHITE_BALANCE_TEMPERATURE)->isEnabled());
}

TEST(PropertyDialog, ACameraWithoutControlsSaysSo) {
  // Failing the very first query with EINVAL is how a V4L2 driver says that there are no more
  // controls, so the list comes out empty.
  auto controls = vxbooth::V4l2ControlsOver([](unsigned long, void*) {
    errno = EINVAL;
    return -1;
  });
  vxbooth::PropertyDialog dialog(*controls, "Cam", nullptr);
  EXPECT_EQ(dialog.findChildren<QSlider*>().size(), 0);
  // With no rows there are no row labels, so the only label is the message itself.
  ASSERT_EQ(dialog.findChildren<QLabel*>().size(), 1);
  // With nothing to reset the button is left out, unlike in the test above.
  EXPECT_EQ(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::RestoreDefaults), nullptr);
}

}  // namespace
