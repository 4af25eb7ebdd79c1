// The watermark settings dialog: defaults of a fresh account, the dial and
// the position picker, and what each control writes.
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "tests/BoothFixture.h"
#include "watermark/QWaterMarkWidget.h"
#include "watermark/WatermarkRules.h"

namespace {

// Builds the dialog over the fixture's settings store, works its controls directly or through
// Press, and reads the stored keys back. The test of a fresh account needs that store to be empty
// at its start. The last test calls the rule functions alone, without a dialog.
class WatermarkTest : public BoothTest {};

// Delivers the press synchronously in the widget's own coordinates, with no release after it, so a
// test can check the store on the next line.
void Press(QWidget* w, QPoint at) {
  QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
}

TEST_F(WatermarkTest, AFreshAccountShowsEveryDefault) {
  QWaterMarkWidget dialog(nullptr, 1600, 1200);
  EXPECT_FALSE(dialog.checkBox()->isChecked());
  EXPECT_EQ(dialog.textEdit()->text(), "S72");
  EXPECT_EQ(dialog.sizeBox()->currentIndex(), 8);
  EXPECT_EQ(dialog.sizeBox()->currentText(), "26");
  // The picker is 100 wide and as high as the picture's shape asks: 100 * 1200 / 1600 = 75. The
  // marker starts in the middle, half of 75 being cut to 37.
  EXPECT_EQ(dialog.posPicker()->size(), QSize(100, 75));
  EXPECT_EQ(dialog.posPicker()->markerX, 50);
  EXPECT_EQ(dialog.posPicker()->markerY, 37);
  EXPECT_EQ(dialog.colorBox()->currentIndex(), 2);
  // The stored colour is an index into Qt's name list, so a change in that list would give the
  // default another meaning.
  EXPECT_EQ(QColor::colorNames().at(2), "aqua");
  EXPECT_EQ(dialog.anglePicker()->angle, 0.0f);
  EXPECT_EQ(dialog.slider()->value(), 0);
  // Reading wrote nothing.
  EXPECT_TRUE(settingsStore()->allKeys().isEmpty());
  // A quarter turn of the picture makes a tall picker.
  EXPECT_EQ(QWaterMarkWidget(nullptr, 1200, 1600).posPicker()->size(), QSize(100, 133));
}

TEST_F(WatermarkTest, TheDialStoresTheAngleCounterclockwiseFromTheRight) {
  QWaterMarkWidget dialog(nullptr, 1600, 1200);
  // The points lie around (50, 50) with y growing downwards: (80, 20) is 30 right and 30 up, hence
  // 45, and (20, 80) is its opposite, 225.
  struct Case {
    QPoint at;
    int stored;
  } cases[] = {{{90, 50}, 0}, {{10, 50}, 180}, {{80, 20}, 45}, {{20, 80}, 225},
               {{50, 10}, 90}, {{50, 90}, 270}, {{80, 80}, 315}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Press(dialog.anglePicker(), c.at);
    EXPECT_EQ(settingsStore()->value("angle").toInt(), c.stored);
  }
}

TEST_F(WatermarkTest, ControlsWriteTheirKeysAtOnce) {
  QWaterMarkWidget dialog(nullptr, 1600, 1200);
  Press(dialog.posPicker(), {50, 37});
  EXPECT_EQ(settingsStore()->value("poxX").toInt(), 50);
  // The store holds percentages, not picker pixels: 37 of 75 is 49.3, cut to 49.
  EXPECT_EQ(settingsStore()->value("poxY").toInt(), 49);
  Press(dialog.posPicker(), {0, 0});
  EXPECT_EQ(settingsStore()->value("poxX").toInt(), 0);
  dialog.checkBox()->click();
  EXPECT_TRUE(settingsStore()->value("WaterMark").toBool());
  dialog.textEdit()->setText(QString(25, 'a'));
  // Text beyond 20 characters is dropped before it is stored.
  EXPECT_EQ(settingsStore()->value("text").toString(), QString(20, 'a'));
  dialog.sizeBox()->setCurrentIndex(12);
  EXPECT_EQ(settingsStore()->value("size").toInt(), 12);
  dialog.colorBox()->setCurrentIndex(5);
  EXPECT_EQ(settingsStore()->value("color").toInt(), 5);
  dialog.slider()->setValue(255);
  EXPECT_EQ(settingsStore()->value("transparent").toInt(), 255);
  dialog.close();
  // The watermark was switched on above, so the closing notice is S82; the test of the ways out,
  // which leaves it off, expects S83.
  EXPECT_EQ(boxes, QStringList{"S81/S82"});
}

// A colour index off the list (Kiosko.ini edited by hand) shows the
// default colour and is written back as it.
TEST_F(WatermarkTest, AColourOffTheListShowsTheDefaultAndIsMended) {
  settingsStore()->setValue("color", 9999);
  QWaterMarkWidget dialog(nullptr, 1600, 1200);
  EXPECT_EQ(dialog.colorBox()->currentIndex(), 2);
  // Building the dialog is enough to mend the key; no control is touched.
  EXPECT_EQ(settingsStore()->value("color").toInt(), 2);
}

// Its own close button and Esc end the dialog with its notice, as the
// window's close does.
TEST_F(WatermarkTest, EveryWayOutTellsWhetherPhotosCarryTheWatermark) {
  const struct {
    const char* way;
    std::function<void(QWaterMarkWidget&)> close;
  } ways[] = {{"close button", [](QWaterMarkWidget& d) { d.closeButton()->click(); }},
              {"Esc", [](QWaterMarkWidget& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
              {"window", [](QWaterMarkWidget& d) { d.close(); }}};
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    // Each way out must raise exactly one box, so the list starts empty in every round.
    boxes.clear();
    QWaterMarkWidget dialog(nullptr, 1600, 1200);
    dialog.show();
    Spin();
    ASSERT_FALSE(dialog.closeButton()->text().isEmpty());
    w.close(dialog);
    Spin();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(boxes, QStringList{"S81/S83"});
  }
}

TEST(WatermarkRules, SizesColoursQualitiesAndNames) {
  EXPECT_EQ(lumicast::DialogFontSize(8), 26);
  // Index 13 has no size of its own: the dialog falls back to 26, as for index 8, while the
  // capture side gives 0. savePhoto therefore clamps the index before it asks.
  EXPECT_EQ(lumicast::DialogFontSize(13), 26);
  EXPECT_EQ(lumicast::DialogFontSize(12), 72);
  EXPECT_EQ(lumicast::CaptureFontSize(13), 0);
  EXPECT_EQ(lumicast::CaptureFontSize(0), 11);
  // Red sits in the lowest byte and blue in the third, the reverse of Qt's usual order.
  EXPECT_EQ(lumicast::WatermarkColor(2), 0xFFFF00u);  // aqua: green and blue
  EXPECT_EQ(lumicast::WatermarkColor(QColor::colorNames().indexOf("red")), 0x0000FFu);
  EXPECT_EQ(lumicast::WatermarkColor(1000), 0u) << "off the list: black";
  EXPECT_EQ(lumicast::WatermarkColor(-1), 0u);
  // The quality doubles from 128 with each index from 0 to 2, and the indexes tried outside that
  // range give 0.
  const int q[][2] = {{0, 128}, {1, 256}, {2, 512}, {3, 0}, {-1, 0}};
  for (const auto& [in, out] : q) EXPECT_EQ(lumicast::SaveQuality(in), out);
  // Numbers are padded to three digits, and a fourth digit widens the name instead of being cut.
  EXPECT_EQ(lumicast::PhotoPath("/d", 1), "/d/001.jpg");
  EXPECT_EQ(lumicast::PhotoPath("/d", 999), "/d/999.jpg");
  EXPECT_EQ(lumicast::PhotoPath("/d", 1000), "/d/1000.jpg");
  // A point is 1/72 inch, so 72 points at 96 dots per inch are 96 pixels.
  EXPECT_EQ(lumicast::PointsToPixels(72, 96), 96);
  EXPECT_EQ(lumicast::PercentOf(1600, 100), 1600);
}

}  // namespace
