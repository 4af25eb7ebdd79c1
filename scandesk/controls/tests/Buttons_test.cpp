// Buttons, check boxes and radio buttons: state changes show as the right
// image, clicks reach the dialog as BN_CLICKED.
#include <gtest/gtest.h>

#include "TestDialog.h"
#include "controls/FButton.h"
#include "controls/FPictureCtrl.h"
#include "controls/FRadioButton.h"
#include "testsupport/TempDir.h"
#include "ui/controlmsg.h"

namespace controls {
namespace {

using namespace controls::testing;

// One distinct solid colour per state, so a single sampled pixel tells which image was drawn.
constexpr QRgb kNormal = 0xC00000, kHover = 0x00C000, kDown = 0x0000C0, kDisabled = 0x808080;
constexpr QRgb kChecked = 0xC0C000, kHoverChecked = 0x00C0C0;

// Gives each test a fresh folder for its skin files and a fresh dialog that records the messages
// it receives in `seen`. The skin helpers write the images, attach the dialog's background and
// place the control.
class ButtonsTest : public ::testing::Test {
 protected:
  std::u16string Png(const char* name, QRgb c, int w = 40, int h = 40) {
    return SolidPng(dir / name, w, h, QColor(c));
  }
  void SkinButton(FButton& b) {
    b.SetImages(Png("n.png", kNormal), Png("h.png", kHover), Png("d.png", kDown), Png("x.png", kDisabled));
    b.SetParentMemDC(&dlg.memDC);
    b.setGeometry(10, 10, 40, 40);
  }
  void SkinRadio(FRadioButton& b) {
    // The file names differ from those of SkinButton, so the two sets can share the folder despite
    // their different sizes.
    b.SetImages(Png("rn.png", kNormal, 16, 16), Png("rc.png", kChecked, 16, 16),
                Png("rh.png", kHover, 16, 16), Png("rhc.png", kHoverChecked, 16, 16),
                Png("rx.png", kDisabled, 16, 16));
    b.SetParentMemDC(&dlg.memDC);
    b.setGeometry(10, 60, 100, 20);
  }
  QRgb Centre(QWidget& w) { return At(Render(&w), w.width() / 2, w.height() / 2); }
  // (8, 10) lies within the 16 by 16 image at the left of the 20 pixel high control, away from the
  // text.
  QRgb Image(FRadioButton& b) { return At(Render(&b), 8, 10); }

  testsupport::TempDir dir;
  TestDialog dlg;
};

TEST_F(ButtonsTest, PushButtonStatesAndClick) {
  FButton b(&dlg, 1007);
  SkinButton(b);
  EXPECT_EQ(Centre(b), kNormal);
  Move(&b, {5, 5});
  EXPECT_TRUE(b.IsHovered());
  EXPECT_EQ(Centre(b), kHover);
  Press(&b, {5, 5});
  EXPECT_EQ(Centre(b), kDown);
  EXPECT_TRUE(dlg.seen.empty());  // the click comes at the release
  Release(&b, {5, 5});
  EXPECT_EQ(Centre(b), kHover);
  ASSERT_EQ(dlg.seen.size(), 1u);
  EXPECT_EQ(dlg.seen[0].message, WM_COMMAND);
  // The low word carries the control id and the high word the notification code, as in WM_COMMAND
  // on Windows.
  EXPECT_EQ(dlg.seen[0].wParam, MAKEWPARAM(1007, BN_CLICKED));
  EXPECT_EQ(dlg.seen[0].lParam, reinterpret_cast<LPARAM>(b.GetSafeHwnd()));
  Leave(&b);
  EXPECT_EQ(Centre(b), kNormal);
  // Released outside: no click.
  Press(&b, {5, 5});
  // x = 60 is outside the 40 pixel wide button, so the count stays at the one earlier click.
  Release(&b, {60, 5});
  EXPECT_EQ(dlg.seen.size(), 1u);
  // Disabled wins over hover and press; the window is disabled too.
  Move(&b, {5, 5});
  b.SetDisabled(true);
  EXPECT_FALSE(b.isEnabled());
  EXPECT_EQ(Centre(b), kDisabled);
  b.SetDisabled(false);
  // No new move was sent: the hover from before the disabling is still remembered.
  EXPECT_EQ(Centre(b), kHover);
}

TEST_F(ButtonsTest, CheckStateButtonShowsDownWhileCheckedEvenDisabled) {
  FButton_WithCheckState b(&dlg, 1);
  SkinButton(b);
  b.SetChecked(TRUE);
  EXPECT_EQ(Centre(b), kDown);
  b.SetDisabled(true);
  EXPECT_EQ(Centre(b), kDown);
  // With the check gone, the disabled state that it covered shows through.
  b.SetChecked(FALSE);
  EXPECT_EQ(Centre(b), kDisabled);
}

TEST_F(ButtonsTest, FitModeCentresSmallImagesAndFitsLargeOnes) {
  FButton b(&dlg, 1);
  b.SetImages(Png("w.png", kNormal, 80, 40), {}, {}, {});
  b.SetParentMemDC(&dlg.memDC);
  b.setGeometry(0, 0, 100, 100);
  b.SetFitMode(1);
  QImage img = Render(&b);
  // An 80 by 40 image in 100 by 100 keeps its size with margins of 10 and 30, covering x 10 to 89
  // and y 30 to 69. The two points after these lie just outside.
  EXPECT_EQ(At(img, 10, 30), kNormal);
  EXPECT_EQ(At(img, 89, 69), kNormal);
  EXPECT_NE(At(img, 9, 30), kNormal);
  EXPECT_NE(At(img, 90, 70), kNormal);
  b.SetImages(Png("big.png", kHover, 200, 100), {}, {}, {});
  img = Render(&b);
  // 200 by 100 is halved to 100 by 50, so it covers the full width and y 25 to 74.
  EXPECT_EQ(At(img, 0, 25), kHover);
  EXPECT_EQ(At(img, 99, 74), kHover);
  EXPECT_NE(At(img, 50, 24), kHover);
  EXPECT_NE(At(img, 50, 75), kHover);
  // Fit mode 0 stretches over the whole control.
  b.SetFitMode(0);
  img = Render(&b);
  EXPECT_EQ(At(img, 0, 0), kHover);
  EXPECT_EQ(At(img, 99, 99), kHover);
}

TEST_F(ButtonsTest, ControlsShowTheDialogBackgroundBehindThem) {
  // A background with a gradient: the control must pick its own piece.
  QImage& bg = const_cast<QImage&>(dlg.memDC.Surface());
  // Each pixel encodes its own position in red and green, so a sample reveals which part of the
  // background was copied.
  for (int y = 0; y < bg.height(); ++y)
    for (int x = 0; x < bg.width(); ++x) bg.setPixel(x, y, qRgb(x % 256, y % 256, 7));
  FPictureCtrl pic(&dlg, 1);
  pic.setGeometry(30, 40, 20, 20);
  pic.SetParentMemDC(&dlg.memDC);
  const QImage img = Render(&pic);
  EXPECT_EQ(At(img, 0, 0), qRgb(30, 40, 7) & 0xFFFFFF);
  // The control sits at (30, 40), so its pixel (19, 19) has to show the dialog's (49, 59).
  EXPECT_EQ(At(img, 19, 19), qRgb(49, 59, 7) & 0xFFFFFF);
  // Without a parent background the destination is left as it is.
  FPictureCtrl bare(&dlg, 2);
  QImage dest(10, 10, QImage::Format_ARGB32_Premultiplied);
  // A marker colour that would be lost if anything were drawn.
  dest.fill(Qt::magenta);
  QPainter p(&dest);
  bare.DrawParentBackground(&bare, p);
  p.end();
  EXPECT_EQ(At(dest, 5, 5), 0xFF00FFu);
}

TEST_F(ButtonsTest, CheckBoxFlipsAtPressAndOwnerSeesTheNewState) {
  FCheckBox box(&dlg, 1010);
  SkinRadio(box);
  std::vector<bool> stateInHandler;
  // Records the check at the moment the message arrives; the single `true` expected below proves
  // that the flip came before the report.
  dlg.onMessage = [&](const Seen&) { stateInHandler.push_back(box.IsChecked()); };
  Move(&box, {8, 10});
  Press(&box, {8, 10});
  EXPECT_TRUE(box.IsChecked());
  EXPECT_EQ(Image(box), kHoverChecked);
  Release(&box, {8, 10});
  EXPECT_EQ(stateInHandler, std::vector<bool>{true});
  Leave(&box);
  EXPECT_EQ(Image(box), kChecked);
  // A double click flips once and reports two clicks.
  Click(&box, {8, 10});
  DoubleClick(&box, {8, 10});
  Release(&box, {8, 10});
  EXPECT_FALSE(box.IsChecked());
  EXPECT_EQ(dlg.seen.size(), 3u);
  box.SetDisabled(true);
  EXPECT_EQ(Image(box), kDisabled);
}

TEST_F(ButtonsTest, RadioButtonStaysCheckedAndTextSitsBesideTheImage) {
  FRadioButton radio(&dlg, 1);
  SkinRadio(radio);
  Click(&radio, {8, 10});
  // A second click reports again but does not uncheck.
  Click(&radio, {8, 10});
  EXPECT_TRUE(radio.IsChecked());
  EXPECT_EQ(dlg.seen.size(), 2u);
  // Without text only the image is drawn; with text white pixels appear
  // right of it.
  auto whiteRightOfImage = [&] {
    const QImage img = Render(&radio);
    // Starts at x = 20, past the 16 pixel image. The limit of 200 excludes the skin colours, the
    // brightest of which, kChecked, has a grey value of 162.
    for (int y = 0; y < img.height(); ++y)
      for (int x = 20; x < img.width(); ++x)
        if (qGray(img.pixel(x, y)) > 200) return true;
    return false;
  };
  EXPECT_FALSE(whiteRightOfImage());
  radio.SetWindowText(u"Colour");
  EXPECT_TRUE(whiteRightOfImage());
}

TEST_F(ButtonsTest, PlatformCheckMessagesRedrawAndLeaveTheSkinState) {
  FButton b(&dlg, 1);
  SkinButton(b);
  ui::SendMessage(b.GetSafeHwnd(), BM_SETCHECK, BST_CHECKED, 0);
  // BM_SETCHECK and SetChecked keep separate states: the message is read back by BM_GETCHECK,
  // while IsChecked stays false.
  EXPECT_FALSE(b.IsChecked());
  EXPECT_EQ(ui::SendMessage(b.GetSafeHwnd(), BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
  b.SetChecked(TRUE);
  EXPECT_EQ(ui::SendMessage(b.GetSafeHwnd(), BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
}

TEST_F(ButtonsTest, CaptionDrawsOnlyWhenSet) {
  FButton b(&dlg, 1);
  SkinButton(b);
  b.setGeometry(0, 0, 120, 40);
  b.SetTextColor(0xFFFFFF);
  auto whitePixels = [&] {
    const QImage img = Render(&b);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += qGray(img.pixel(x, y)) > 200;
    return n;
  };
  // The red skin has a grey value of 66, so it adds nothing to the count and later white pixels
  // must come from the caption.
  EXPECT_EQ(whitePixels(), 0);
  b.SetCaption(u"Scan");
  b.SetTextAlign(7);  // centred
  // A loose lower limit, so that the test does not depend on the exact shapes of the font.
  EXPECT_GT(whitePixels(), 10);
}

}  // namespace
}  // namespace controls
