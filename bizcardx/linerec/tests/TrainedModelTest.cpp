// The model the build trained: held-out glyphs, initialisation checks on a
// damaged copy, and a rendered card read through the card export.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "CharRows.h"
#include "GlyphRender.h"
#include "bench/PhotoLike.h"
#include "RenderedLines.h"
#include "bizcardx/Card50.h"
#include "linerec/LatinWords.h"
#include "linerec/chinese/ClassTables.h"
#include "linerec/chinese/Classifier.h"
#include "linerec/chinese/GlyphFeature.h"
#include "pipeline/Stages.h"
#include "seam/ModelFile.h"
#include "testsupport/CardCaptures.h"
#include "testsupport/CardRenderer.h"
#include "testsupport/HeldOutFaces.h"
#include "testsupport/TempDir.h"
#include "win/codepage.h"

namespace {

const std::string kModelDir = BIZCARDX_MODEL_DIR;

class TrainedModel : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Card50_Initialize(kModelDir.c_str(), nullptr, nullptr, nullptr, nullptr), 0);
  }
  void TearDown() override { Card50_UnInitialize(); }
};

// The held-out face whose file name starts with `name`.
std::string HeldOutFace(const std::string& name) {
  for (const std::string& f : testsupport::HeldOutCjkFaces())
    if (testsupport::FaceName(f).rfind(name, 0) == 0) return f;
  return {};
}

// Top-1 of every seventh level-one class drawn in each face no model is
// trained on, at a size the builder did not train at.
TEST_F(TrainedModel, HeldOutGlyphsReadBack) {
  int allTried = 0, allRight = 0;
  for (const std::string& face : testsupport::HeldOutCjkFaces()) {
    GlyphRenderer r;
    ASSERT_TRUE(r.AddFont({face, ""})) << face;
    int tried = 0, right = 0;
    for (int cls = 0; cls < kLevelTwoFirstClass; cls += 7) {
      BitGlyph g;
      uint8_t glyph[64 * 64];
      const char32_t ch = ClassCharacter(cls);
      if (ch == 0 || !r.HasChar(0, ch) || !r.Render(0, ch, 32, 128, &g) || !GlyphOf(g, glyph)) continue;
      GlyphFeature f{};
      Card_GlyphFeature(glyph, &f);
      CandidateSet cs{};
      Card_ClassifyGlyph(f, &cs);
      ++tried;
      right += ClassCodeTable[cs.codes[0]] == ClassCodeTable[cls];
    }
    std::printf("%-28s top-1 %5.1f %% of %d\n", testsupport::FaceName(face).c_str(), 100.0 * right / std::max(tried, 1),
                tried);
    EXPECT_GT(tried, 300) << face;
    allTried += tried;
    allRight += right;
  }
  // Measured when built: 97.6 % (the oblique condensed Hei 92.4 %, the others
  // 99.3 %).
  EXPECT_GT(allRight, allTried * 94 / 100) << allRight << " of " << allTried;
}

// Lines whose misreadings cost most on cards in faces no model saw: a name
// in a Kai face, room and building numbers before their units, a phone
// number with an extension and its area code bracketed after the label's
// colon (which the Song face sets close to the bracket; the 1 of its area
// code read as a bracket at 48 px; so is the Kai face's footed 1 before a
// unit) and a postcode whose 1 and 0s the Latin
// recogniser reads as letters (in the faces that draw Latin: Droid Sans
// Fallback has none), through the card export.
TEST_F(TrainedModel, HeldOutFacesReadNamesRoomsAndPhoneNumbers) {
  const struct {
    std::string line, face;
    int pixels;
  } cases[] = {
      {"张伟明", HeldOutFace("LXGWWenKai"), 48},
      {"国贸大厦3005房", HeldOutFace("gbsn00lp"), 44},
      {"朝阳路10号楼2单元904号", HeldOutFace("gbsn00lp"), 44},
      {"朝阳路10号楼2单元904号", HeldOutFace("LXGWWenKai"), 44},
      {"电话：(010) 6543 2100 转 806", HeldOutFace("LXGWWenKai"), 44},
      {"电话：(010) 6543 2100 转 806", HeldOutFace("gbsn00lp"), 44},
      {"电话：(010) 6543 2100 转 806", HeldOutFace("gbsn00lp"), 48},
      {"邮编 100080", HeldOutFace("gbsn00lp"), 28},
      {"科技园南区7栋12层", HeldOutFace("LXGWWenKai"), 48},
      {"朝阳路10号楼2单元904号", HeldOutFace("LXGWWenKai"), 56},
  };
  for (const auto& c : cases) {
    GlyphRenderer r;
    ASSERT_TRUE(r.AddFont({c.face, ""})) << c.face;
    // The line among the others of a card, all in the same face.
    int32_t rc = 0;
    const std::vector<std::string> rows = linerectest::ReadCard(
        linerectest::CardWithLines({"中国电子集团", c.line, "北京市海淀区"}, r, 0, c.pixels), &rc);
    EXPECT_EQ(rc, 0);
    const linerectest::LineScore s = linerectest::ScoreRows({c.line}, rows);
    EXPECT_EQ(linerectest::Comparable(s.best[0]), linerectest::Comparable(c.line))
        << testsupport::FaceName(c.face) << ": " << s.best[0];
  }
}

// One line set on its baseline, turned by roll degrees (or, with a seed,
// made photo-like), read as one block through the card export: its rows
// joined.
std::string ReadRolledLine(const std::string& line, GlyphRenderer& r, int pixels, double roll, unsigned photoSeed = 0) {
  cv::Mat img(pixels * 3, pixels * static_cast<int>(linerectest::U32(line).size()) + 4 * pixels, CV_8UC1,
              cv::Scalar(245));
  linerectest::SetLine(img, line, r, 0, pixels, 2 * pixels, pixels);
  const cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(img.cols / 2.0f, img.rows / 2.0f), roll, 1.0);
  cv::warpAffine(img, img, turn, img.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(245));
  if (photoSeed != 0) bench::PhotoLike(img, photoSeed);
  linerectest::ReadRows().clear();
  linerectest::SavedStages() = Card_Stages();
  Card_Stages().classifyFields = linerectest::KeepRows;
  std::vector<CardField> fields(kCardMaxFields);
  uint16_t count = 0;
  const CardBlockRect rect{0, static_cast<uint32_t>(img.cols - 1) | (static_cast<uint32_t>(img.rows - 1) << 16)};
  Card50_RecogniseBlockN(fields.data(), &count, img.data, img.cols, img.rows, 1, rect);
  Card_Stages() = linerectest::SavedStages();
  std::string all;
  for (const std::string& row : linerectest::ReadRows()) all += row;
  return all;
}

// Hanzi of a condensed face stand at about three quarters of their height,
// and a rolled line's band is taller than its characters: neither makes
// them symbols (大 read 't', 科 '#', 营 'g', 址 'U').
TEST_F(TrainedModel, CondensedHanziOnLevelAndRolledLinesReadAsHanzi) {
  GlyphRenderer r;
  ASSERT_TRUE(r.AddFont({HeldOutFace("SmileySans"), ""}));
  const struct {
    const char* line;
    double roll;
  } cases[] = {{"北京市海淀区中关村大街", 0}, {"北京市海淀区中关村大街", 2}, {"大厦3005房", 0},
               {"科技园南区", 0}, {"科技园南区", 2}, {"市场营销", 0}, {"中山路地址", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(linerectest::Comparable(ReadRolledLine(c.line, r, 28, c.roll)), linerectest::Comparable(c.line))
        << c.line << " rolled " << c.roll;
}

// A condensed face's hanzi are narrower than any face the model draws its
// prototypes from: read as those hanzi, not as their wider look-alikes or
// as symbols (贸 read 质, 朝阳 帮佣, 限 段, 办 '》I'; the colon after 地址
// lost), nor as the Latin reading of a digit's stretch (元 before 904 read
// '1'); a department's 部 after 营销 or 新闻 is read for the word (not 静);
// a hanzi close before another keeps its reading over a doubtful Latin
// one (分 of 分机 read '3-J' in a photo); a label's two hanzi, together
// little wider than a cell, are no one glyph (电话 read "@L").
TEST_F(TrainedModel, CondensedHanziReadAsTheirOwnClasses) {
  GlyphRenderer r;
  ASSERT_TRUE(r.AddFont({HeldOutFace("SmileySans"), ""}));
  const struct {
    const char* line;
    int pixels;
    unsigned photoSeed = 0;
  } cases[] = {{"总经理办公室", 28}, {"国贸大厦3005房", 28}, {"朝阳路10号楼2单元904号", 28},
               {"朝阳路10号楼2单元904号", 40}, {"限时传真", 40}, {"地址：中山路88号", 40},
               {"市场营销部经理", 28}, {"新闻部", 28}, {"分机 8021", 40, 100}, {"电话：010-6543 2100", 28}};
  for (const auto& c : cases)
    EXPECT_EQ(linerectest::Comparable(ReadRolledLine(c.line, r, c.pixels, 0, c.photoSeed)),
              linerectest::Comparable(c.line))
        << c.line << " at " << c.pixels << " px";
}

// Large glyphs score higher than the sizes the search was tuned at: a
// left-hand radical that stands apart still joins its hanzi (海 read ")每",
// 湖北 ")咖" at 56 px).
TEST_F(TrainedModel, LargeLeftHandRadicalsJoinTheirHanzi) {
  GlyphRenderer r;
  ASSERT_TRUE(r.AddFont({"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", "Zen Hei"}));
  for (const char* line : {"上海浦东新区世纪大道", "北京市海淀区中关村大街", "湖北鄂州"})
    EXPECT_EQ(linerectest::Comparable(ReadRolledLine(line, r, 56, 0)), linerectest::Comparable(line)) << line;
}

// Latin lines photographed (seed not 0) or scanned in the faces no model
// saw (Droid Sans Fallback sets its Latin in Carlito): letters read as
// look-alikes the word list mends ('$ales', 'exampie', 'examp!e'), a t's
// foot read as a comma ('Direct,or'), an address's l read 'I' ('Ii.ming'),
// and a country code's plus read as a letter ('F86').
TEST_F(TrainedModel, LatinLinesReadTheirWordsAndPlusSigns) {
  const struct {
    const char* line;
    std::string face;
    int pixels;
    unsigned seed;
  } cases[] = {{"Sales Director", HeldOutFace("DroidSans"), 28, 42},
               {"li.ming@example.com", HeldOutFace("DroidSans"), 40, 67},
               {"www.example.com.cn", HeldOutFace("SmileySans"), 28, 74},
               {"li.ming@example.com", HeldOutFace("SmileySans"), 40, 0},
               {"Sales Director", HeldOutFace("gbsn00lp"), 40, 0},
               {"+86 21 5566 7788", HeldOutFace("LXGWWenKai"), 28, 106},
               {"+86 21 5566 7788", HeldOutFace("DroidSans"), 28, 106}};
  for (const auto& c : cases) {
    GlyphRenderer r;
    ASSERT_TRUE(r.AddFont({c.face, ""})) << c.face;
    for (const std::string& latin : testsupport::HeldOutLatinFaces())
      if (testsupport::FaceName(latin).rfind("Carlito", 0) == 0) r.AddFont({latin, ""});
    EXPECT_EQ(linerectest::Comparable(ReadRolledLine(c.line, r, c.pixels, 0, c.seed)), linerectest::Comparable(c.line))
        << testsupport::FaceName(c.face) << " at " << c.pixels << " px";
  }
}

// Against the word list the build made: an 'r' and 'n' split from one box
// join into an 'm' unless the split spells a word ("corn" stays), and so do
// an 'r' and 'n' side by side when the 'm' lists the word, and a mark for
// its letter; a listed word ("mail", not "mall") or one no change lists
// stays.
TEST_F(TrainedModel, LatinWordPiecesTakeTheLookAlikeTheWordListNames) {
  const struct {
    std::vector<std::pair<const char*, int>> chars;  // text and left; a shared left shares a box
    const char* want;
  } cases[] = {{{{"e", 0}, {"x", 14}, {"a", 28}, {"r", 42}, {"n", 42}, {"p", 62}, {"l", 76}, {"e", 90}}, "example"},
               {{{"e", 0}, {"x", 14}, {"a", 28}, {"r", 42}, {"n", 50}, {"p", 62}, {"l", 76}, {"e", 90}}, "example"},
               {{{"c", 0}, {"o", 14}, {"r", 28}, {"n", 28}}, "corn"},
               {{{"$", 0}, {"a", 14}, {"l", 28}, {"e", 42}, {"s", 56}}, "Sales"},
               {{{"m", 0}, {"a", 14}, {"i", 28}, {"l", 42}}, "mail"},
               {{{"x", 0}, {"q", 14}, {"i", 28}, {"z", 42}, {"k", 56}}, "xqizk"}};
  for (const auto& c : cases) {
    std::vector<linerectest::Ch> chars;
    for (size_t k = 0; k < c.chars.size(); ++k) {
      const bool shared = k + 1 < c.chars.size() && c.chars[k + 1].second == c.chars[k].second;
      const bool sharing = k > 0 && c.chars[k - 1].second == c.chars[k].second;
      chars.push_back({c.chars[k].first, c.chars[k].second, shared || sharing ? 18 : 10, 14, 'A', 2, 8,
                       k + 1 == c.chars.size() ? kCharSpaceAfter : uint8_t{0}});
    }
    linerectest::Buffer latin(kLatinBufferRoom);
    latin.Row(chars, 5, 30);
    const int n = Card_RepairLatinWords(latin.get(), 0, latin->count);
    EXPECT_EQ(latin.Text(0, n), c.want);
    EXPECT_EQ(latin->count, n);
  }
}

TEST_F(TrainedModel, RenderedCardReadsItsLines) {
  cardtest::CardScene scene;
  scene.lines = {"电话", "传真", "中国电子集团"};
  int32_t rc = 0;
  std::string all;
  for (const std::string& row : linerectest::ReadCard(cardtest::RenderCard(scene), &rc))
    all += row + "|";
  EXPECT_EQ(rc, 0);
  EXPECT_NE(all.find("电话"), std::string::npos) << all;
  EXPECT_NE(all.find("传真"), std::string::npos) << all;
  EXPECT_NE(all.find("中国电子集团"), std::string::npos) << all;
}

// The last row holding one of the keys, read from a scan of a held-out
// card design ("" when none); rc is the card call's.
std::string CardRowWith(int design, cardtest::CaptureKind kind, const std::vector<std::string>& keys, int32_t* rc) {
  static const std::vector<cardtest::CardDesign> designs = cardtest::CardDesigns(48);
  cardtest::CaptureOptions options;
  options.kind = kind;
  options.roll = -1;
  const cardtest::RenderedCard card = cardtest::CaptureCard(designs[static_cast<size_t>(design)], design, options);
  std::string found;
  for (const std::string& row : linerectest::ReadCard(card.image, rc))
    for (const std::string& key : keys)
      if (row.find(key) != std::string::npos) found = row;
  return found;
}

constexpr cardtest::CaptureKind kScans[] = {cardtest::CaptureKind::TightScan, cardtest::CaptureKind::LooseScan};

// A Latin company line on a Chinese card keeps its closing stop ("Co.,
// Ltd."): where the line's reading passed over the stop, where the Latin
// reading has it beyond the line's last hanzi-sized glyph, and where it
// stands in the last columns of its text block's working pixels.
TEST_F(TrainedModel, LatinCompanyLineKeepsItsClosingStop) {
  for (const int design : {9, 27, 45})
    for (const auto kind : kScans) {
      int32_t rc = 0;
      const std::string company = CardRowWith(design, kind, {"Co.,", "Electronics"}, &rc);
      EXPECT_EQ(rc, 0);
      EXPECT_TRUE(!company.empty() && company.back() == '.')
          << "design " << design << " " << cardtest::CaptureName(kind) << ": " << company;
    }
}

// A small letter touching one with a descender read as one capital that
// starts at the x-line and hangs below the base line ("ry" of "Machinery"
// read 'W') is cut in two and read apart, on the card's Latin company line.
TEST_F(TrainedModel, CapitalHangingBelowTheBaseLineAmongSmallLettersIsCutInTwo) {
  for (const auto kind : kScans) {
    int32_t rc = 0;
    const std::string company = CardRowWith(24, kind, {"Shenyang"}, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_NE(company.find("Machinery"), std::string::npos) << cardtest::CaptureName(kind) << ": " << company;
  }
}

// A 't' touching the 'y' after it reads as one 'w' rising above the x-line
// and hanging below the base line ("www.tyrj.cn" read "www.Wrj.cn"): the
// cell is cut in two.
TEST_F(TrainedModel, TouchingTAndYReadAsOneWAreCutApart) {
  const struct {
    std::string key, want;
  } cases[] = {{"www.", "www.tyrj.cn"}, {"@", "meiling.he@tyrj.cn"}};
  for (const auto kind : kScans)
    for (const auto& c : cases) {
      int32_t rc = 0;
      const std::string row = CardRowWith(8, kind, {c.key}, &rc);
      EXPECT_EQ(rc, 0);
      EXPECT_NE(row.find(c.want), std::string::npos) << cardtest::CaptureName(kind) << ": " << row;
    }
}

// Latin lines of a Chinese card in a serif face whose binarised strokes are
// bold enough to join neighbouring letters' feet ("Beijuig Huncin",
// "Projea") are read again thinned, and that reading stays where it reads
// more listed words.
TEST_F(TrainedModel, BoldLatinLineOfAChineseCardReadsAgainThinned) {
  const struct {
    int design;
    std::string key, want;
  } cases[] = {{47, "Technology", "BeijingHuaxin"}, {11, "Manager", "ProjectManager"}};
  for (const auto& c : cases) {
    int32_t rc = 0;
    const std::string line = CardRowWith(c.design, cardtest::CaptureKind::LooseScan, {c.key}, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_NE(line.find(c.want), std::string::npos) << "design " << c.design << ": " << line;
  }
}

// Unspaced lines rich in left-right characters, in a face the builder
// trained on and in held-out ones: the rows read against the text.
TEST_F(TrainedModel, UnspacedLinesReadThroughTheCardExport) {
  const std::vector<std::string> lines = {"有限公司", "北京市海淀区", "深圳湾", "新闻部",
                                          "电话：010-6543 2100"};
  struct Face {
    FontSpec font;
    int pixels;
    double floor;
  } faces[] = {{{"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", "Zen Hei"}, 44, 0.95},
               {{HeldOutFace("gbsn00lp"), ""}, 40, 0.8},
               {{HeldOutFace("LXGWWenKai"), ""}, 40, 0.8}};
  for (const Face& face : faces) {
    GlyphRenderer r;
    ASSERT_TRUE(r.AddFont(face.font));
    int32_t rc = 0;
    const std::vector<std::string> rows =
        linerectest::ReadCard(linerectest::CardWithLines(lines, r, 0, face.pixels), &rc);
    EXPECT_EQ(rc, 0);
    const linerectest::LineScore s = linerectest::ScoreRows(lines, rows);
    std::string all;
    for (const std::string& row : rows) all += row + "|";
    const double accuracy = 1.0 - static_cast<double>(s.errors) / s.chars;
    std::printf("%s: character accuracy %.3f (%d errors in %d): %s\n", face.font.path.c_str(),
                accuracy, s.errors, s.chars, all.c_str());
    EXPECT_GE(accuracy, face.floor) << all;
    if (&face == &faces[0]) {
      // The left-right characters are one record each.
      EXPECT_EQ(s.best[0], "有限公司") << all;
      EXPECT_EQ(s.best[2], "深圳湾") << all;
      // 新's left part stands apart in this face: no stray mark beside it.
      EXPECT_EQ(s.best[3], "新闻部") << all;
    }
  }
}

// A card turned by quarter turns: the vote names the turns back, and the
// half-turned card reads as the upright one does.
TEST_F(TrainedModel, TurnedCardIsVotedUprightThroughTheExport) {
  cardtest::CardScene scene;
  scene.lines = {"北京市海淀区中关村", "电话：010-6543 2100", "中国电子集团有限公司", "总经理"};
  int32_t rc = 0;
  uint8_t orientation = 0;
  const std::vector<std::string> upright =
      linerectest::ReadCard(cardtest::RenderCard(scene), &rc, &orientation);
  ASSERT_EQ(rc, 0);
  const linerectest::LineScore base = linerectest::ScoreRows(scene.lines, upright);
  for (int turns = 1; turns < 4; ++turns) {
    cardtest::CardScene turned = scene;
    turned.quarterTurns = turns;
    if (turns % 2 != 0) std::swap(turned.imageWidth, turned.imageHeight);
    const std::vector<std::string> rows =
        linerectest::ReadCard(cardtest::RenderCard(turned), &rc, &orientation);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(orientation, (4 - turns) % 4) << turns;
    if (turns == 2) {
      EXPECT_LE(linerectest::ScoreRows(scene.lines, rows).errors, base.errors + 2);
    }
  }
}

TEST(TrainedModelFile, DamagedCopiesAreRefusedWithNothingBound) {
  std::ifstream in(kModelDir + kCardModelFileName, std::ios::binary);
  const std::vector<char> model((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(model.size(), kFieldModelOffset);
  testsupport::TempDir dir;
  const std::string folder = dir.path() + "/";
  auto write = [&](const std::string& name, const std::vector<char>& bytes) {
    std::ofstream out(folder + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  };
  write(kCardModelFileName, model);
  // No cluster table.
  EXPECT_EQ(Card50_Initialize(folder.c_str(), nullptr, nullptr, nullptr, nullptr), kCardNoMemory);
  EXPECT_EQ(Card_ModelSections[0], nullptr);
  for (const char* name : {"TQCardreader.cls", "tqwestrec.db", "ENWList.db"})
    std::filesystem::copy_file(kModelDir + name, folder + name);
  EXPECT_EQ(Card50_Initialize(folder.c_str(), nullptr, nullptr, nullptr, nullptr), 0);
  Card50_UnInitialize();
  // A prototype's class code of 9750.
  std::vector<char> bad = model;
  bad[10] = static_cast<char>(9750 & 0xFF);
  bad[11] = static_cast<char>(9750 >> 8);
  write(kCardModelFileName, bad);
  EXPECT_EQ(Card50_Initialize(folder.c_str(), nullptr, nullptr, nullptr, nullptr), kCardNoMemory);
  EXPECT_EQ(Card_ModelSections[0], nullptr);
  Card50_UnInitialize();
}

}  // namespace
