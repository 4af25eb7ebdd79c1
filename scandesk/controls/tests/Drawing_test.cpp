// The double-buffer surface, nine-grid and frame drawing, labels and swatches.
#include <gtest/gtest.h>

#include "TestDialog.h"
#include "controls/FColorSwatch.h"
#include "controls/FCommonAPI.h"
#include "controls/FStatic.h"
#include "ui/gdi.h"

namespace controls {
namespace {

using namespace controls::testing;

// The buffer reaches the target when the FMemDC goes out of scope, so the inner block has to close
// before p.end(), while the painter can still draw. An empty rectangle makes the buffer take the
// painter's clip box, here 30 x 40 at (10, 20).
TEST(FMemDCTest, EmptyRectangleTakesTheClipBoxAndCopiesBackOnce) {
  QImage target(100, 80, QImage::Format_ARGB32_Premultiplied);
  target.fill(Qt::black);
  QPainter p(&target);
  p.setClipRect(QRect(10, 20, 30, 40));
  {
    FMemDC mem(&p, QRect(), false);
    EXPECT_EQ(mem.Rect(), QRect(10, 20, 30, 40));
    EXPECT_EQ(mem.Surface().size(), QSize(30, 40));
    mem.dc().fillRect(QRect(10, 20, 30, 40), Qt::red);  // target coordinates
    // At leaves out the alpha byte, so the opaque black fill reads as 0 and red as 0xFF0000.
    EXPECT_EQ(At(target, 15, 25), 0u);                  // nothing shown yet
  }
  p.end();
  EXPECT_EQ(At(target, 15, 25), 0xFF0000u);
  EXPECT_EQ(At(target, 5, 5), 0u);
}

// Create may be called again on the same object. The size and starting pixels checked below belong
// to the second call, and the green fill must stay in the buffer because copying back was turned
// off in the constructor.
TEST(FMemDCTest, SecondCreateReplacesTheSurfaceAndCopyBackOffTouchesNothing) {
  QImage target(50, 50, QImage::Format_ARGB32_Premultiplied);
  target.fill(Qt::blue);
  QPainter p(&target);
  {
    FMemDC mem(false);
    mem.Create(&p, QRect(0, 0, 10, 10), false, false);
    mem.Create(&p, QRect(5, 5, 20, 30), true, false);
    EXPECT_EQ(mem.Surface().size(), QSize(20, 30));
    // With the copy-background flag the surface starts with the target's pixels.
    EXPECT_EQ(mem.Surface().pixel(0, 0) & 0xFFFFFF, 0x0000FFu);
    mem.dc().fillRect(QRect(5, 5, 20, 30), Qt::green);
  }
  p.end();
  EXPECT_EQ(At(target, 10, 10), 0x0000FFu);
}

// The dialog's own buffer is bound to the window itself, not to a painter, and its red background
// can be read from the surface without rendering anything.
TEST(FMemDCTest, WindowBufferNeverCopiesBack) {
  TestDialog dlg(QSize(60, 40), Qt::red);
  EXPECT_TRUE(dlg.memDC.IsBound());
  EXPECT_EQ(dlg.memDC.Window(), &dlg);
  EXPECT_EQ(dlg.memDC.Surface().pixel(30, 20) & 0xFFFFFF, 0xFF0000u);
}

// An image whose regions have their own colours: corners, edges, centre.
QImage Quadrants(int w, int h, int L, int T, int R, int B) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The first L columns give 0, the last R give 2 and the rest 1; rows work the same way with
      // T and B. Red then tells the source column and green the source row, each as 40, 120 or
      // 200, so a single output pixel shows which part of the image it came from.
      const int col = x < L ? 0 : (x >= w - R ? 2 : 1);
      const int row = y < T ? 0 : (y >= h - B ? 2 : 1);
      img.setPixel(x, y, qRgb(40 + col * 80, 40 + row * 80, 200));
    }
  return img;
}

TEST(DrawingTest, NineGridBottomCornersAreBottomMarginSquares) {
  const QImage skin = Quadrants(100, 80, 1, 33, 1, 31);
  QImage out(300, 200, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::black);
  QPainter p(&out);
  FCommonAPI::DrawImage9Grid(p, skin, QRect(0, 0, 300, 200), 1, 33, 1, 31, true);
  p.end();
  // Bottom-left corner: 31 x 31 at (0, 169), taken from the image's
  // bottom-left 31 x 31 (left column, then centre columns).
  EXPECT_EQ(At(out, 0, 169), qRgb(40, 200, 200) & 0xFFFFFF);
  // The corner is 31 wide but the left margin is only 1, so its last column comes from source x
  // 30, which lies in the centre columns: red is 120, not 40.
  EXPECT_EQ(At(out, 30, 199), qRgb(120, 200, 200) & 0xFFFFFF);
  // The bottom edge starts at x 31 and is 238 wide.
  EXPECT_EQ(At(out, 31, 180), qRgb(120, 200, 200) & 0xFFFFFF);
  // x 268 is the last column of the bottom edge (31 + 238 - 1); the right corner starts at 269.
  EXPECT_EQ(At(out, 268, 180), qRgb(120, 200, 200) & 0xFFFFFF);
  EXPECT_EQ(At(out, 150, 100), qRgb(120, 120, 200) & 0xFFFFFF);  // centre
  EXPECT_EQ(At(out, 299, 10), qRgb(200, 40, 200) & 0xFFFFFF);    // top-right
  // Without the centre flag the centre stays untouched.
  QImage hollow(300, 200, QImage::Format_ARGB32_Premultiplied);
  hollow.fill(Qt::black);
  QPainter q(&hollow);
  FCommonAPI::DrawImage9Grid(q, skin, QRect(0, 0, 300, 200), 1, 33, 1, 31, false);
  q.end();
  EXPECT_EQ(At(hollow, 150, 100), 0u);
}

// The frame treats a width of 100 as 98, which puts its right column at 0 + 98 - 1 = 97 and leaves
// columns 98 and 99 black. The small image is drawn second, over the frame's centre.
TEST(DrawingTest, FrameAndFitDrawWhereTheGeometrySays) {
  const QImage skin = Quadrants(10, 10, 1, 1, 1, 1);
  QImage out(100, 50, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::black);
  QPainter p(&out);
  FCommonAPI::DrawImageFrame(p, skin, QRect(0, 0, 100, 50), true);
  QImage small(16, 16, QImage::Format_ARGB32_Premultiplied);
  small.fill(Qt::yellow);
  FCommonAPI::DrawImageFit(p, small, QRect(40, 0, 40, 40), false);
  p.end();
  EXPECT_EQ(At(out, 97, 0), qRgb(200, 40, 200) & 0xFFFFFF);  // frame's right column
  EXPECT_EQ(At(out, 98, 0), 0u);                            // two columns short
  // Without the force flag the image keeps its 16 pixels, and (40 - 16) / 2 = 12 is added to the
  // box origin (40, 0). Its last pixel is therefore (67, 27).
  EXPECT_EQ(At(out, 52, 12), 0xFFFF00u);                    // 16 x 16 at (52, 12)
  EXPECT_EQ(At(out, 67, 27), 0xFFFF00u);
  // The frame's centre was painted here, so the check is for "not yellow" and not for black.
  EXPECT_NE(At(out, 51, 12), 0xFFFF00u);
}

TEST(LabelsTest, StaticTextFontAndWrap) {
  TestDialog dlg;
  FStatic label(&dlg, 1);
  EXPECT_EQ(label.GetText(), u"FStatic");
  label.SetFont(u"tahoma", 10.5f, TRUE, 0, 0);
  ASSERT_TRUE(label.OwnedFont().has_value());
  // The fraction of the point size is dropped: at 96 dpi, 10.5 gives MulDiv(10, 96, 72) = 13 and a
  // height of -13, where rounding from 10.5 would have given 14.
  EXPECT_EQ(label.OwnedFont()->height, -ui::MulDiv(10, label.logicalDpiY(), 72));
  EXPECT_EQ(label.OwnedFont()->weight, FW_HEAVY);
  label.SetFont(u"tahoma", 9.0f, FALSE, 1, 1);
  EXPECT_EQ(label.OwnedFont()->weight, FW_NORMAL);
  EXPECT_TRUE(label.font().italic());
  // Wrapping: the same long text reaches further down once multi-line.
  label.SetParentMemDC(&dlg.memDC);
  label.setGeometry(0, 0, 80, 60);
  label.SetTextColor(0xFFFFFF);
  label.SetText(u"several words that do not fit");
  // Rows are scanned downwards and each bright pixel overwrites the result, so the value returned
  // is the lowest row with text, or -1 if there is none. The threshold of 160 skips the faint
  // pixels at glyph edges.
  auto lowestBright = [&] {
    const QImage img = Render(&label);
    int lowest = -1;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (qGray(img.pixel(x, y)) > 160) lowest = y;
    return lowest;
  };
  const int single = lowestBright();
  label.SetMultiLine();
  EXPECT_GT(lowestBright(), single + 5);
}

// The bar fills the bottom three rows of the 30 pixel high control, rows 27 to 29, and shows only
// while the choice is checked. A second click does not uncheck it but still notifies the parent,
// hence two entries in dlg.seen.
TEST(LabelsTest, ColorModeChoiceColoursAndBar) {
  TestDialog dlg(QSize(200, 100), Qt::black);
  FStatic_ColorMode choice(&dlg, 1017);
  choice.SetParentMemDC(&dlg.memDC);
  choice.setGeometry(0, 0, 80, 30);
  choice.SetText(u"Colour");
  auto barPixel = [&] { return At(Render(&choice), 40, 28); };
  EXPECT_EQ(barPixel(), 0u);
  Click(&choice, {5, 5});
  EXPECT_TRUE(choice.IsChecked());
  EXPECT_EQ(barPixel(), 0x00FF00u);
  EXPECT_EQ(At(Render(&choice), 40, 27), 0x00FF00u);
  EXPECT_EQ(At(Render(&choice), 40, 26), 0u);  // three rows only
  Click(&choice, {5, 5});                          // stays checked
  EXPECT_TRUE(choice.IsChecked());
  EXPECT_EQ(dlg.seen.size(), 2u);
}

// An unselected colour swatch stays one pixel inside its box, so (0, 0) keeps the black
// background; selecting it fills the box up to the corner. The shape swatch grows on hover
// instead, from a 10 x 10 box to 12 x 12.
TEST(SwatchesTest, GrowWhileHoveredOrSelected) {
  TestDialog dlg(QSize(100, 100), Qt::black);
  FClr clr(&dlg, 1);
  clr.SetParentMemDC(&dlg.memDC);
  clr.setGeometry(0, 0, 20, 20);
  clr.SetColor(0x0000FF, false);  // COLORREF: red
  EXPECT_EQ(clr.GetColor(), 0x0000FFu);
  QImage img = Render(&clr);
  EXPECT_EQ(At(img, 0, 0), 0u);
  EXPECT_EQ(At(img, 1, 1), 0xFF0000u);
  clr.SetColor(0x0000FF, true);
  EXPECT_EQ(At(Render(&clr), 0, 0), 0xFF0000u);

  FXinZhuang shape(&dlg, 2);
  shape.SetParentMemDC(&dlg.memDC);
  shape.setGeometry(30, 0, 20, 20);
  shape.SetShape(1);
  shape.SetColor(0x00FF00, false);
  EXPECT_EQ(shape.ShapeBox(shape.rect()), QRect(5, 5, 10, 10));
  img = Render(&shape);
  EXPECT_EQ(At(img, 10, 10), 0x00FF00u);
  EXPECT_EQ(At(img, 5, 5), 0u);  // a circle leaves the corners
  Move(&shape, {10, 10});
  EXPECT_EQ(shape.ShapeBox(shape.rect()), QRect(4, 4, 12, 12));
  // The pointer is still over the control, so the box begins at (4, 4). Shape 0 paints that
  // corner, which the circle would leave out.
  shape.SetShape(0);
  EXPECT_EQ(At(Render(&shape), 4, 4), 0x00FF00u);
}

TEST(GdiTest, TextAndFontHelpers) {
  EXPECT_EQ(ui::MulDiv(9, 96, 72), 12);
  // -21 / 2 is -10.5 and rounds away from zero to -11. A zero divisor gives -1 and does not trap.
  EXPECT_EQ(ui::MulDiv(-7, 3, 2), -11);
  EXPECT_EQ(ui::MulDiv(1, 1, 0), -1);
  EXPECT_EQ(ui::CreateFont(ui::PointFont(u"tahoma", 9, FW_BOLD, false, false, 96)).pixelSize(), 12);
  EXPECT_EQ(ui::CreateFont(ui::PointFont(u"tahoma", 9, FW_BOLD, false, false, 96)).weight(), QFont::Bold);
  EXPECT_EQ(ui::CreateFont(ui::PointFont(u"tahoma", 9, FW_HEAVY, false, false, 96)).weight(), QFont::Black);
  // An ellipsis keeps a long single line inside its box.
  QImage img(60, 20, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::black);
  QPainter p(&img);
  p.setPen(Qt::white);
  ui::DrawText(p, u"a long caption that does not fit", QRect(0, 0, 40, 20),
               DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  p.end();
  // The box ends at x 40, so columns 40 to 59 must stay black. ASSERT stops at the first stray
  // pixel and prints its position.
  for (int y = 0; y < 20; ++y)
    for (int x = 40; x < 60; ++x) ASSERT_EQ(At(img, x, y), 0u) << x << "," << y;
}

}  // namespace
}  // namespace controls
