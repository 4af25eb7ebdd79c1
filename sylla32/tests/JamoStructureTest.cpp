// Jamo-structure re-scoring: which rules reach which syllables, the rows a
// check reads, and the checks on syllables rendered from fonts.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <vector>

#include "GlyphRecordBuilder.h"
#include "HangulClasses.h"
#include "recog/JamoStructure.h"

namespace {

using sylla32::GlyphFeatureRecord;
using sylla32_test::SyllableClass;

struct Rescoring {
  std::unique_ptr<sylla32::WorkContext> ctx = std::make_unique<sylla32::WorkContext>();
  GlyphFeatureRecord record{};
  int32_t codes[16];
  int32_t dists[16];

  // Rescoring of the list (distance 100 each); returns the changes.
  std::vector<int> Run(std::initializer_list<int> classes) {
    int n = 0;
    for (int c : classes) {
      codes[n] = c;
      dists[n++] = 100;
    }
    codes[n] = -1;
    dists[n] = 100;
    sylla32::RescoreByJamoStructure(codes, dists, record, ctx.get());
    std::vector<int> change;
    for (int i = 0; i <= n; ++i) change.push_back(dists[i] - 100);
    return change;
  }
  sylla32::GlyphProfiles& p() { return ctx->profiles; }
};

TEST(JamoStructure, SyllablesWithoutCheckedJamoKeepTheirDistance) {
  Rescoring r;
  for (auto& row : r.p().RowRightRun) row = 12;  // any profile
  EXPECT_EQ(r.Run({SyllableClass(U'가'), SyllableClass(U'마'), 2400, 7300}), (std::vector<int>{0, 0, 0, 0, 0}));
}

TEST(JamoStructure, VowelERowsDependOnTheFinal) {
  struct Case {
    int edgeRow;
    int me, men;  // changes of 메 and 멘
  };
  for (const Case& c : {Case{20, 0, 14}, Case{10, 0, 0}, Case{6, 14, 0}}) {
    Rescoring r;
    r.p().RowRightRun2[c.edgeRow] = 12;
    const auto change = r.Run({SyllableClass(U'메'), SyllableClass(U'멘')});
    EXPECT_EQ(change[0], c.me) << c.edgeRow;
    EXPECT_EQ(change[1], c.men) << c.edgeRow;
  }
}

TEST(JamoStructure, RulesAddUpPerCandidate) {
  Rescoring r;  // blank profiles: every stroke check fails
  // 테: initial ㅌ and ㅔ; 궤: ㅔ fails, ㅜ passes for a third key p (-2);
  // 같: a final ㅌ not shown.
  EXPECT_EQ(r.Run({SyllableClass(U'테'), SyllableClass(U'궤'), SyllableClass(U'같')}),
            (std::vector<int>{28, 12, 7, 0}));
  r.p().ColBottomRun[5] = 12;  // one bottom stroke start near the left
  EXPECT_EQ(r.Run({SyllableClass(U'같')}), (std::vector<int>{-7, 0}));
}

TEST(JamoStructure, OnlyTheFirstFiveBeforeTheEndMark) {
  Rescoring r;
  const int te = SyllableClass(U'테');
  EXPECT_EQ(r.Run({te, te, te, te, te, te}), (std::vector<int>{28, 28, 28, 28, 28, 0, 0}));
  r.codes[0] = te;
  r.codes[1] = -1;
  r.codes[2] = te;
  r.dists[0] = r.dists[1] = r.dists[2] = 100;
  sylla32::RescoreByJamoStructure(r.codes, r.dists, r.record, r.ctx.get());
  EXPECT_EQ(r.dists[0], 128);
  EXPECT_EQ(r.dists[2], 100);
}

TEST(JamoStructure, BarsShorterThan29FailTheBarChecks) {
  Rescoring r;
  sylla32_test::DrawnGlyph full;
  full.Box(0, 0, 63, 63);
  r.record = full.Measure(r.ctx.get());
  r.ctx->jamoRecord = &r.record;
  for (auto& v : r.p().RowLeftRun) v = 28;
  const int gok = SyllableClass(U'곡'), yok = SyllableClass(U'욕'), guk = SyllableClass(U'국'),
            gyuk = SyllableClass(U'육');
  EXPECT_EQ(sylla32::CheckVowelO(gok, r.ctx.get()), 0);
  EXPECT_EQ(sylla32::CheckVowelYo(yok, r.ctx.get()), 0);
  EXPECT_EQ(sylla32::CheckVowelU(guk, r.ctx.get()), 0);
  EXPECT_EQ(sylla32::CheckVowelYu(gyuk, r.ctx.get()), 0);
  // ㄱ, a full-width bar with one stroke below it, a final: ㅜ is seen.
  sylla32_test::DrawnGlyph u;
  u.Box(10, 0, 50, 5).Box(0, 30, 63, 35).Box(30, 36, 35, 50).Box(10, 56, 50, 63);
  r.record = u.Measure(r.ctx.get());
  EXPECT_EQ(sylla32::CheckVowelU(guk, r.ctx.get()), 1);
  EXPECT_EQ(sylla32::CheckVowelYu(gyuk, r.ctx.get()), 0);
}

// Each syllable beside the check of its own jamo and the check of a jamo it
// lacks; rendered at two sizes in a font kept out of training and one
// trained on.
TEST(JamoStructure, RenderedSyllablesShowTheirOwnJamo) {
  using Check = int (*)(int, sylla32::WorkContext*);
  struct Case {
    char32_t ch;
    Check own;
    char32_t other;  // a syllable the other check belongs to
    Check otherCheck;
  };
#define CHECK_OF(name) [](int cls, sylla32::WorkContext* ctx) { return sylla32::name(cls, ctx); }
  const Case cases[] = {
      {U'어', CHECK_OF(CheckVowelEo), U'여', CHECK_OF(CheckVowelYeo)},
      {U'여', CHECK_OF(CheckVowelYeo), U'얘', CHECK_OF(CheckVowelYae)},
      {U'애', CHECK_OF(CheckVowelAe), U'얘', CHECK_OF(CheckVowelYae)},
      {U'얘', CHECK_OF(CheckVowelYae), U'애', CHECK_OF(CheckVowelAe)},
      {U'다', CHECK_OF(CheckConsonantDigeut), U'타', CHECK_OF(CheckConsonantTieut)},
      {U'타', CHECK_OF(CheckConsonantTieut), U'다', CHECK_OF(CheckConsonantDigeut)},
      {U'같', CHECK_OF(CheckFinalTieut), U'같', CHECK_OF(CheckFinalTieut)},
      {U'에', CHECK_OF(CheckVowelE), U'예', CHECK_OF(CheckVowelYe)},
      {U'예', CHECK_OF(CheckVowelYe), U'에', CHECK_OF(CheckVowelE)},
      {U'곡', CHECK_OF(CheckVowelO), U'욕', CHECK_OF(CheckVowelYo)},
      {U'욕', CHECK_OF(CheckVowelYo), U'곡', CHECK_OF(CheckVowelO)},
      {U'국', CHECK_OF(CheckVowelU), U'육', CHECK_OF(CheckVowelYu)},
      {U'육', CHECK_OF(CheckVowelYu), U'국', CHECK_OF(CheckVowelU)},
  };
#undef CHECK_OF
  const char* fonts[] = {"/usr/share/fonts/truetype/nanum/NanumBarunGothic.ttf",
                         "/usr/share/fonts/truetype/unfonts-core/UnDotum.ttf"};
  int own = 0, otherFailed = 0, total = 0;
  for (const char* file : fonts) {
    if (!std::filesystem::exists(file)) continue;
    auto font = glyph_fonts::Font::Open(file, "");
    ASSERT_TRUE(font);
    for (int size : {32, 48})
      for (const Case& k : cases) {
        std::unique_ptr<sylla32_test::Page> page;
        ASSERT_TRUE(sylla32_test::RenderSyllable(*font, k.ch, size, &page));
        ASSERT_GE(SyllableClass(k.ch), 0);
        ASSERT_GE(SyllableClass(k.other), 0);
        auto ctx = std::make_unique<sylla32::WorkContext>();
        GlyphFeatureRecord copy = sylla32_test::MeasurePage(*page, ctx.get());
        ctx->jamoRecord = &copy;
        const int a = k.own(SyllableClass(k.ch), ctx.get());
        const bool sameCheck = k.other == k.ch;
        const int b = sameCheck ? 0 : k.otherCheck(SyllableClass(k.other), ctx.get());
        own += a;
        otherFailed += b == 0 ? 1 : 0;
        ++total;
        if (a == 0 || b != 0)
          std::printf("%s %d px U+%04X: own check %d, other check %d\n", font->name().c_str(), size,
                      static_cast<unsigned>(k.ch), a, b);
      }
  }
  ASSERT_GT(total, 0);
  std::printf("rendered syllables: own check passed %d/%d, other check failed %d/%d\n", own, total, otherFailed,
              total);
  // The row ranges are fixed per jamo while fonts place strokes differently:
  // a loose bound.
  EXPECT_GE(own * 10, total * 6);
  EXPECT_GE(otherFailed * 10, total * 6);
}

}  // namespace
