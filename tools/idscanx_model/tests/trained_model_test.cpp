// The model built for the program folder, on glyphs of faces no model is
// trained on.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "card_words.h"
#include "class_codes.h"
#include "engine_state.h"
#include "field_line_reader.h"
#include "field_line_renderer.h"
#include "heldout_eval.h"
#include "idscanx/idscanx.h"
#include "testsupport/EditDistance.h"
#include "testsupport/HeldOutFaces.h"

using namespace idscanx;
using namespace idscanx::model;

namespace {

class TrainedModel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(TQOCR_IdScanXInit(IDSCANX_MODEL_FOLDER), 0); }
  static void TearDownTestSuite() { TQOCR_IdScanXExit(); }
};

// The held-out face whose file name holds `part`, or "" without one.
std::string HeldOutFace(const char* part) {
  std::string font;
  for (const std::string& face : testsupport::HeldOutCjkFaces())
    if (face.find(part) != std::string::npos) font = face;
  return font;
}

// The line rendered in `font` at 64 px (photo-like with blur) and read back
// as one field, and the line as written; a '\n' in it starts a second row.
struct WholeReading {
  std::u16string got, want;
};
WholeReading ReadLineWhole(const std::string& font, const std::u32string& line, int blur, uint32_t seed) {
  WholeReading r;
  r.got = fixture::ReadFieldText(fixture::RenderFieldText(line, {font, 64, blur, blur * 40, seed}),
                                 line.find(U'\n') != std::u32string::npos);
  for (char32_t ch : line)
    if (ch != U'\n') r.want += char16_t(ch);
  return r;
}

TEST_F(TrainedModel, HeldOutHanziAndDigitsReadWell) {
  std::vector<int> hanzi;
  for (int c = 0; c < 6763; c += 23) hanzi.push_back(c);
  for (const std::string& face : testsupport::HeldOutCjkFaces()) {
    const Accuracy a = EvaluateSingleBox(HeldOutGlyphs(hanzi, {face}));
    std::printf("%-60s top-1 %.3f top-10 %.3f of %d\n", face.c_str(), a.Top1(), a.Top10(), a.glyphs);
  }
  const Accuracy general = EvaluateSingleBox(HeldOutGlyphs(hanzi, testsupport::HeldOutCjkFaces()));
  // Measured at 37 px with blur and noise, top-1 and top-10 by face: Kai
  // 0.976 and 1.000, Hei 0.993 and 1.000, the thin Song 0.905 and 0.980, the
  // condensed oblique Hei 0.888 and 0.973; the faces in turn 0.919 top-1.
  EXPECT_GT(general.glyphs, 250);
  EXPECT_GE(general.Top1(), 0.91);
  EXPECT_GE(general.Top10(), 0.98);
  EXPECT_LT(general.medianCorrectDistance, 85) << "correct readings score as good readings";

  std::vector<int> digits;
  for (char c : std::string("0123456789X0123456789X")) digits.push_back(ClassOf(c));
  const Accuracy field = EvaluateListed(HeldOutGlyphs(digits, testsupport::HeldOutCjkFaces()), ProtoList::Field1);
  EXPECT_GE(field.Top1(), 0.85);
}

// An address line as the card gives it, in the held-out Kai and Song faces,
// scanned and photo-like: the digits before 号, 楼 and 单元, in order.
// (Droid Sans Fallback draws no Latin; the condensed oblique Smiley Sans is
// left to the benchmark.)
TEST_F(TrainedModel, HeldOutAddressLinesReadTheirDigits) {
  const std::u32string line = U"朝阳路10号楼2单元904号";
  const std::u16string want(line.begin(), line.end());
  std::u16string wantDigits;
  for (char16_t c : want)
    if (c >= u'0' && c <= u'9') wantDigits += c;
  int digits = 0, right = 0;
  for (const std::string& face : testsupport::HeldOutCjkFaces()) {
    if (face.find("WenKai") == std::string::npos && face.find("gbsn") == std::string::npos) continue;
    for (int blur : {0, 1}) {
      const std::u16string got = fixture::ReadFieldText(fixture::RenderFieldText(line, {face, 64, blur, blur * 20, 9}));
      std::u16string ascii;
      for (char16_t c : got)
        if (c < 0x80) ascii += c;
      digits += int(wantDigits.size());
      right += int(wantDigits.size()) - int(testsupport::EditDistance(wantDigits, ascii));
      std::printf("%s%s: %s\n", testsupport::FaceName(face).c_str(), blur ? ", photo-like" : "",
                  std::string(ascii.begin(), ascii.end()).c_str());
    }
  }
  // Measured: 24 of 24.
  EXPECT_GE(right, 24) << right << " of " << digits;
}

// Characters whose parts stand apart in a held-out face (a Kai 肥 and 圳,
// Droid Sans Fallback's 科 and 深, a Song 圳 whose 川 reads as 9 beside an
// unreadable part, a Kai 河 whose 氵 reads as a comma, the condensed
// oblique Smiley Sans 小 whose hook and dots stand apart), which the
// segmentation cuts into two or three records, read whole; and 市 read just
// behind or as 巿 in the Kai and the condensed oblique face.
TEST_F(TrainedModel, HeldOutSplitCharactersReadWhole) {
  struct Case {
    const char* face;
    std::u32string line;
    int blur;
    uint32_t seed;
  };
  const std::vector<Case> cases = {
      {"WenKai", U"安徽省合肥市蜀山区", 0, 15},
      {"WenKai", U"广东省深圳市南山区\n科技园路十二号", 0, 10},
      {"WenKai", U"广东省深圳市南山区\n科技园路十二号", 1, 10},
      {"gbsn", U"广东省深圳市南山区\n科技园路十二号", 0, 10},
      {"gbsn", U"广东省深圳市南山区\n科技园路十二号", 1, 10},
      {"DroidSans", U"广东省深圳市南山区\n科技园路十二号", 0, 10},
      {"DroidSans", U"广东省深圳市南山区\n科技园路十二号", 1, 10},
      {"WenKai", U"北京市公安局朝阳分局", 0, 7},
      {"WenKai", U"广州市公安局天河分局", 0, 9},
      {"SmileySans", U"黄小红", 0, 10},
      {"SmileySans", U"杭州市公安局西湖分局", 0, 11},
      {"SmileySans", U"北京市公安局朝阳分局", 0, 7},
  };
  for (const Case& c : cases) {
    const std::string font = HeldOutFace(c.face);
    ASSERT_FALSE(font.empty()) << c.face;
    const WholeReading r = ReadLineWhole(font, c.line, c.blur, c.seed);
    EXPECT_EQ(r.got, r.want) << testsupport::FaceName(font) << (c.blur ? ", photo-like" : "");
  }
}

// Address numbers that the line cuts or reads amiss, read as their digits:
// in the condensed oblique Smiley Sans, which the line's slant correction
// leaves leaning, a 7 read as z and an 11 kept as one record read as a
// product sign; in the photographed Song, a 0 cut into "(" and ")" (also
// beside an O the digit runs read 0, and where the Song's digits stand well
// below three quarters of its hanzi), a 3 cut in two before it, a 7 read
// as the hanzi 笁 and a 号 whose box the blur took read as 0; in the
// photographed Kai, a 1 read as ']'.
TEST_F(TrainedModel, HeldOutAddressNumbersReadAsDigits) {
  struct Case {
    const char* face;
    std::u32string line;
    int size, blur;
    uint32_t seed;
  };
  const std::vector<Case> cases = {
      {"SmileySans", U"建设村四组47号", 48, 0, 3},      {"SmileySans", U"湖滨南路90号楼7层", 48, 0, 3},
      {"SmileySans", U"人民南路四段27号", 64, 0, 3},    {"SmileySans", U"珞喻路1037号", 64, 0, 3},
      {"SmileySans", U"花园路56号3单元1102室", 48, 0, 3}, {"gbsn", U"中山北路200号院8栋", 48, 1, 23},
      {"gbsn", U"花园路56号3单元1102室", 48, 1, 25},    {"gbsn", U"湖滨南路90号楼7层", 48, 1, 26},
      {"gbsn", U"珞喻路1037号", 44, 1, 76},         {"WenKai", U"朝阳路10号楼2单元904号", 44, 1, 2},
      {"WenKai", U"珞喻路1037号", 48, 1, 1},          {"gbsn", U"建国路88号院3005房", 48, 1, 203},
      {"gbsn", U"建国路88号院3005房", 44, 1, 102},  {"gbsn", U"湖滨南路90号楼7层", 40, 1, 14},
  };
  for (const Case& c : cases) {
    const std::string font = HeldOutFace(c.face);
    ASSERT_FALSE(font.empty()) << c.face;
    std::string got, want;
    for (char16_t ch : fixture::ReadFieldText(fixture::RenderFieldText(c.line, {font, c.size, c.blur, c.blur * 40, c.seed})))
      if (ch >= u'0' && ch <= u'9') got += char(ch);
    for (char32_t ch : c.line)
      if (ch >= U'0' && ch <= U'9') want += char(ch);
    EXPECT_EQ(got, want) << c.face << " " << c.size << (c.blur ? ", photo-like" : "");
  }
}

// Characters drawn as a look-alike with a dot over its top bar, in the
// condensed oblique Smiley Sans, which joins the dot to the bar so that the
// classifier reads 广 as 厂 or as the radical 疒, read with their dot,
// scanned and photo-like; the plain look-alikes in the same face and a thin
// Song stay plain.
TEST_F(TrainedModel, HeldOutDotsJoinedToTheirBarStayDots) {
  struct Case {
    const char* face;
    std::u32string line;
    int blur;
    uint32_t seed;
  };
  const std::vector<Case> cases = {
      {"SmileySans", U"广州市公安局天河分局", 0, 9}, {"SmileySans", U"广州市公安局天河分局", 1, 9},
      {"SmileySans", U"广东省深圳市南山区", 0, 10},   {"SmileySans", U"广东省深圳市南山区\n科技园路十二号", 1, 10},
      {"SmileySans", U"白云区方庄路", 0, 4},
      {"SmileySans", U"厂前路日照市王府井", 0, 5},    {"SmileySans", U"厂前路日照市王府井", 1, 5},
      {"gbsn", U"厂前路日照市王府井", 0, 5},          {"gbsn", U"白云区方庄路", 0, 4},
  };
  for (const Case& c : cases) {
    const std::string font = HeldOutFace(c.face);
    ASSERT_FALSE(font.empty()) << c.face;
    const WholeReading r = ReadLineWhole(font, c.line, c.blur, c.seed);
    EXPECT_EQ(r.got, r.want) << testsupport::FaceName(font) << (c.blur ? ", photo-like" : "");
  }
}

// A photographed condensed oblique 厂, which the classifier reads as the
// corner bracket 「 it is drawn like, reads as 厂 at 44 to 56 pixels.
TEST_F(TrainedModel, HeldOutHanziDrawnLikeCornerBracketsReadAsHanzi) {
  const std::string font = HeldOutFace("SmileySans");
  ASSERT_FALSE(font.empty());
  struct Case {
    std::u32string line;
    int size;
    uint32_t seed;
  };
  const std::vector<Case> cases = {{U"厂东省深圳市", 44, 4}, {U"厂东省深圳市", 56, 4}, {U"厂前路尸体目录犬舍太平洋", 48, 3}};
  for (const Case& c : cases) {
    const std::u16string got = fixture::ReadFieldText(fixture::RenderFieldText(c.line, {font, c.size, 1, 40, c.seed}));
    EXPECT_EQ(got, std::u16string(c.line.begin(), c.line.end())) << c.size;
  }
}

TEST_F(TrainedModel, ShapeAndListsFollowTheClasses) {
  const ModelSections& m = Engine().model;
  EXPECT_GT(m.prototypeCount, 2 * 9576);
  std::set<int> classes(m.prototypeClass.begin(), m.prototypeClass.end());
  EXPECT_EQ(classes.count(kDeLookalike1), 0u);
  EXPECT_EQ(classes.count(kDeLookalike2), 0u);
  EXPECT_EQ(m.CodeOf(kHanziDe), 0xB5C4);
  const std::set<int> digitsAndX = {ClassOf('0'), ClassOf('1'), ClassOf('2'), ClassOf('3'),
                                    ClassOf('4'), ClassOf('5'), ClassOf('6'), ClassOf('7'),
                                    ClassOf('8'), ClassOf('9'), ClassOf('X')};
  const auto& field1 = Engine().lists[size_t(ProtoList::Field1)];
  ASSERT_GT(field1.size(), 11u);
  for (size_t i = 0; i + 1 < field1.size(); ++i)
    EXPECT_EQ(digitsAndX.count(m.prototypeClass[size_t(field1[i])]), 1u);
  for (const auto& list : Engine().lists) EXPECT_GT(list.size(), 1u);
  EXPECT_EQ(NationNames().size(), 56u);
  // Pairs of the card's labels are known to the pair pass.
  EXPECT_NE(m.pairStart[CharacterCodeOfClass(ClassOfUnit(u'姓')) & 0x7FFF], 0);
}

}  // namespace
