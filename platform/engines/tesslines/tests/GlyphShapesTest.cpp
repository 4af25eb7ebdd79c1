// Cells' ink beside characters drawn in the reference faces: a glyph drawn
// in a face the bank does not hold is likest its own character, clearly
// ahead of the look-alikes the models read for it.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <vector>

#include "GlyphShapes.h"
#include "TessReader.h"

namespace {

using tesslines::Box;
using tesslines::PagePicture;
using tesslines::ShapeBank;

// One character drawn in `family` on a packed 1-bit picture.
struct Drawn {
  static constexpr int kSize = 64, kSide = 96;
  Drawn(const QString& family, const QString& text) {
    QImage image(kSide, kSide, QImage::Format_Grayscale8);
    image.fill(255);
    {
      QPainter p(&image);
      QFont f(family);
      f.setPixelSize(kSize);
      p.setFont(f);
      p.drawText(QRect(0, 0, kSide, kSide), Qt::AlignCenter, text);
    }
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        if (image.constScanLine(y)[x] < 128) bits[size_t(y) * (kSide / 8) + x / 8] |= 0x80 >> (x % 8);
  }
  std::vector<unsigned char> bits = std::vector<unsigned char>(size_t(kSide / 8) * kSide, 0);
};

TEST(GlyphShapes, AGlyphIsLikestItsOwnCharacter) {
  struct Case {
    const char *family, *character, *lookalike;
  };
  // Faces the bank does not hold: a Kai, a Fangsong, a bold Hei and a Ming.
  for (const Case c : {Case{"cwTeXKai", "采", "打"}, Case{"cwTeXKai", "兮", "令"}, Case{"cwTeXKai", "輾", "四"},
                       Case{"cwTeXFangSong", "兮", "今"}, Case{"cwTeXFangSong", "楚", "想"},
                       Case{"cwTeXHeiBold", "采", "打"}, Case{"cwTeXHeiBold", "兮", "令"},
                       Case{"HanaMinA", "伫", "位"}, Case{"HanaMinA", "寐", "喇"}}) {
    SCOPED_TRACE(std::string(c.family) + " " + c.character);
    const bool traditional = QString(c.family).startsWith("cwTeX");
    ShapeBank bank(tesslines::ReferenceFaces(traditional));
    ASSERT_FALSE(bank.Empty());
    const Drawn drawn(c.family, QString::fromUtf8(c.character));
    const PagePicture page(drawn.bits.data(), Drawn::kSide, Drawn::kSide);
    const auto ink = ShapeBank::ShapeOf(page, {0, 0, Drawn::kSide - 1, Drawn::kSide - 1});
    ASSERT_TRUE(ink);
    const auto own = bank.Likeness(*ink, c.character), other = bank.Likeness(*ink, c.lookalike);
    ASSERT_TRUE(own && other);
    std::printf("%s %s %.3f, %s %.3f\n", c.family, c.character, *own, c.lookalike, *other);
    EXPECT_GT(*own, *other + 0.1f);
  }
}

TEST(GlyphShapes, APoolGivesItsLikestCharacter) {
  ShapeBank bank(tesslines::ReferenceFaces(true));
  ASSERT_FALSE(bank.Empty());
  bank.KeepPool("some", [] { return std::vector<std::string>{"打", "四", "采", "輾", "\xEE\x80\x80"}; });
  // Kept once: a second pool under the same key is never made.
  bank.KeepPool("some", [] { return std::vector<std::string>{"打"}; });
  bank.KeepPool("none", [] { return std::vector<std::string>{}; });
  for (const char* c : {"采", "輾"}) {
    SCOPED_TRACE(c);
    const Drawn drawn("cwTeXMing", QString::fromUtf8(c));
    const PagePicture page(drawn.bits.data(), Drawn::kSide, Drawn::kSide);
    const auto ink = ShapeBank::ShapeOf(page, {0, 0, Drawn::kSide - 1, Drawn::kSide - 1});
    ASSERT_TRUE(ink);
    const auto likest = bank.Likest(*ink, "some");
    ASSERT_TRUE(likest);
    EXPECT_EQ(likest->utf8, c);
    const auto mean = bank.MeanLikeness(*ink, c);
    ASSERT_TRUE(mean);
    EXPECT_FLOAT_EQ(likest->confidence, *mean);
    EXPECT_FALSE(bank.Likest(*ink, "none"));
    EXPECT_FALSE(bank.Likest(*ink, "never kept"));
  }
}

TEST(GlyphShapes, NothingToCompareGivesNoLikeness) {
  ShapeBank none({"No Such Face 42"});
  EXPECT_TRUE(none.Empty());
  ShapeBank bank(tesslines::ReferenceFaces(false));
  ASSERT_FALSE(bank.Empty());
  const Drawn blank("AR PL KaitiM GB", " ");
  const PagePicture page(blank.bits.data(), Drawn::kSide, Drawn::kSide);
  EXPECT_FALSE(ShapeBank::ShapeOf(page, {0, 0, Drawn::kSide - 1, Drawn::kSide - 1}));
  EXPECT_FALSE(ShapeBank::ShapeOf(page, {10, 10, 5, 5}));
  // A one-pixel-thin stroke still has a shape, and no face draws a
  // private-use character.
  const Drawn bar("AR PL KaitiM GB", QString::fromUtf8("一"));
  const PagePicture barPage(bar.bits.data(), Drawn::kSide, Drawn::kSide);
  const auto ink = ShapeBank::ShapeOf(barPage, {0, 0, Drawn::kSide - 1, Drawn::kSide - 1});
  ASSERT_TRUE(ink);
  EXPECT_FALSE(bank.Likeness(*ink, "\xEE\x80\x80"));
  EXPECT_FALSE(bank.Likeness(*ink, "ab"));
}

}  // namespace
