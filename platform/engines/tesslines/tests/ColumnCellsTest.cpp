// Vertical columns read cell by cell: the characters of the page's script
// that only the other script's model knows come from it, and that model's
// own forms never do; the script sets and the models' character sets that
// decide it.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <cstdio>
#include <string>
#include <vector>

#include "ColumnCells.h"
#include "ScriptForms.h"
#include "TessReader.h"

namespace {

using tesslines::Line;
using tesslines::PagePicture;
using tesslines::Reader;

TEST(ScriptSets, TellTheFormsEachScriptPrints) {
  struct Case {
    const char* character;
    bool simplified, traditional;
  };
  for (const Case c : {Case{"窈", true, true}, Case{"关", true, false}, Case{"關", false, true},
                       Case{"风", true, false}, Case{"風", false, true}, Case{"诗", true, false},
                       Case{"雎", true, true}}) {
    SCOPED_TRACE(c.character);
    EXPECT_EQ(tesslines::InSimplifiedSet(c.character), c.simplified);
    EXPECT_EQ(tesslines::InTraditionalSet(c.character), c.traditional);
  }
}

TEST(ScriptSets, GiveACharactersFormInTheOtherScript) {
  struct Case {
    const char *character, *simplified, *traditional;
  };
  // 發 and 髮 are both 发; 窈 and 雎 are one form in both scripts.
  for (const Case c : {Case{"輾", "辗", ""}, Case{"辗", "", "輾"}, Case{"關", "关", ""}, Case{"关", "", "關"},
                       Case{"發", "发", ""}, Case{"髮", "发", ""}, Case{"发", "", ""}, Case{"窈", "", ""},
                       Case{"雎", "", ""}, Case{"a", "", ""}, Case{"", "", ""}}) {
    SCOPED_TRACE(c.character);
    EXPECT_EQ(tesslines::SimplifiedForm(c.character), c.simplified);
    EXPECT_EQ(tesslines::TraditionalForm(c.character), c.traditional);
  }
}

TEST(Reader, KnowsItsModelsCharacters) {
  Reader simplified("chi_sim"), traditional("chi_tra");
  ASSERT_TRUE(simplified.Start());
  ASSERT_TRUE(traditional.Start());
  EXPECT_TRUE(simplified.Knows("关"));
  EXPECT_FALSE(simplified.Knows("窈"));  // in the traditional set alone
  EXPECT_FALSE(simplified.Knows("關"));
  EXPECT_TRUE(traditional.Knows("窈"));
  EXPECT_TRUE(traditional.Knows("關"));
  EXPECT_FALSE(Reader("chi_sim").Knows("关"));  // not started
}

// A column of characters drawn top to bottom in a simplified face, packed
// one bit a pixel.
struct Column {
  static constexpr int kSize = 48, kWidth = 200;
  explicit Column(const QString& text, const QString& family = "Noto Serif CJK SC")
      : height(kSize * 3 + text.size() * kSize * 21 / 20) {
    QImage image(kWidth, height, QImage::Format_Grayscale8);
    image.fill(255);
    {
      QPainter p(&image);
      QFont f(family);
      f.setPixelSize(kSize);
      p.setFont(f);
      for (int i = 0; i < text.size(); ++i)
        p.drawText(QRect(76, kSize + i * kSize * 21 / 20, kSize, kSize), Qt::AlignCenter, QString(text[i]));
    }
    bits.assign(size_t((kWidth + 7) / 8) * height, 0);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (image.constScanLine(y)[x] < 128) bits[size_t(y) * ((kWidth + 7) / 8) + x / 8] |= 0x80 >> (x % 8);
  }
  int height;
  std::vector<unsigned char> bits;
};

TEST(ColumnCells, TakeThePageScriptsCharactersTheOtherModelKnows) {
  // 窈窕 are printed alike in both scripts, but only the traditional model
  // reads them; 关, 风 and 诗 it reads as its own forms 關, 風 and 詩.
  const QString text = QString::fromUtf8("在河之洲窈窕淑女君子好之左右流之关风诗");
  const Column column(text);
  const PagePicture page(column.bits.data(), Column::kWidth, column.height);
  Reader simplified("chi_sim"), vertical("chi_sim_vert"), traditional("chi_tra");
  ASSERT_TRUE(simplified.Start());
  ASSERT_TRUE(traditional.Start());
  const auto read = [&](Reader* other) {
    std::vector<Line> columns{{70, 10, 130, column.height - 10, {}}};
    EXPECT_TRUE(tesslines::ReadColumnsByCells(simplified, &vertical, other, tesslines::InSimplifiedSet, nullptr,
                                              page, columns));
    QString got;
    for (const auto& s : columns.front().symbols) got += QString::fromStdString(s.choices.front().utf8);
    return got;
  };
  const QString alone = read(nullptr), both = read(&traditional);
  std::printf("alone %s, with the traditional model %s\n", alone.toUtf8().constData(), both.toUtf8().constData());
  ASSERT_EQ(alone.size(), text.size());
  ASSERT_EQ(both.size(), text.size());
  // The cells change only where the other model reads what the page's model
  // cannot, and then to the page's character; none takes the other
  // script's form of a character.
  EXPECT_EQ(both[5], text[5]);  // 窕
  for (int i = 0; i < text.size(); ++i) {
    const std::string c = QString(both[i]).toStdString();
    SCOPED_TRACE(c);
    EXPECT_TRUE(tesslines::InSimplifiedSet(c));
    if (both[i] != alone[i]) {
      EXPECT_FALSE(simplified.Knows(c));
      EXPECT_EQ(both[i], text[i]);
    }
  }
}

TEST(ColumnCells, TakeTheOtherModelsFormsOfCharactersThePageModelLacks) {
  // 闰, 饯, 铿, 锵, 颉, 辗 and 伫 are not in the simplified model's set, their
  // traditional forms 閏, 餞, 鏗, 鏘, 頡, 輾 and 佇 are in the traditional one's.
  const QString text = QString::fromUtf8("闰月饯行铿锵有声仓颉造字辗转难眠伫立良久");
  const Column column(text);
  const PagePicture page(column.bits.data(), Column::kWidth, column.height);
  Reader simplified("chi_sim"), vertical("chi_sim_vert"), traditional("chi_tra");
  ASSERT_TRUE(simplified.Start());
  ASSERT_TRUE(traditional.Start());
  const auto read = [&](tesslines::ScriptForm form) {
    std::vector<Line> columns{{70, 10, 130, column.height - 10, {}}};
    EXPECT_TRUE(tesslines::ReadColumnsByCells(simplified, &vertical, &traditional, tesslines::InSimplifiedSet, form,
                                              page, columns));
    QString got;
    for (const auto& s : columns.front().symbols) got += QString::fromStdString(s.choices.front().utf8);
    return got;
  };
  const QString without = read(nullptr), with = read(tesslines::SimplifiedForm);
  std::printf("without the forms %s, with them %s\n", without.toUtf8().constData(), with.toUtf8().constData());
  ASSERT_EQ(without.size(), text.size());
  ASSERT_EQ(with.size(), text.size());
  int gained = 0;
  for (int i = 0; i < text.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string c = QString(with[i]).toStdString();
    EXPECT_TRUE(tesslines::InSimplifiedSet(c));  // never a traditional form
    if (with[i] != without[i]) {
      EXPECT_EQ(with[i], text[i]);
      EXPECT_FALSE(simplified.Knows(c));
      ++gained;
    }
  }
  EXPECT_GE(gained, 3);
}

TEST(ColumnCells, TakeCharactersNoModelReadsByTheirDrawnShapes) {
  // 耄, 耋, 踟, 蹰, 觊, 觎, 蹉 and 跎 are in neither Chinese model's set; the
  // column is drawn in a Ming face the reference faces do not hold.
  const QString text = QString::fromUtf8("耄耋之年踟蹰不前觊觎已久蹉跎岁月");
  const Column column(text, "HanaMinA");
  const PagePicture page(column.bits.data(), Column::kWidth, column.height);
  Reader simplified("chi_sim"), vertical("chi_sim_vert"), traditional("chi_tra");
  ASSERT_TRUE(simplified.Start());
  ASSERT_TRUE(vertical.Start());
  ASSERT_TRUE(traditional.Start());
  tesslines::ShapeBank shapes(tesslines::ReferenceFaces(false));
  ASSERT_FALSE(shapes.Empty());
  const auto read = [&](tesslines::ShapeBank* bank) {
    std::vector<Line> columns{{70, 10, 130, column.height - 10, {}}};
    EXPECT_TRUE(tesslines::ReadColumnsByCells(simplified, &vertical, &traditional, tesslines::InSimplifiedSet,
                                              tesslines::SimplifiedForm, page, columns, bank));
    QString got;
    for (const auto& s : columns.front().symbols) got += QString::fromStdString(s.choices.front().utf8);
    return got;
  };
  const QString without = read(nullptr), with = read(&shapes);
  std::printf("without the shapes %s, with them %s\n", without.toUtf8().constData(), with.toUtf8().constData());
  ASSERT_EQ(without.size(), text.size());
  ASSERT_EQ(with.size(), text.size());
  int gained = 0;
  for (int i = 0; i < text.size(); ++i) {
    SCOPED_TRACE(i);
    if (without[i] == text[i]) {
      EXPECT_EQ(with[i], text[i]);  // what the models read stays
    }
    if (with[i] != without[i] && with[i] == text[i]) ++gained;
  }
  EXPECT_GE(gained, 4);
}

}  // namespace
