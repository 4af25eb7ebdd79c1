// Rendered Hangul lines read as a user would: cut by rowsplitk_seg and read
// through TQ_SYLLA32_RecogIdx with the program folder's glyphk.db and
// Dedodezar.db. Fonts kept out of training (NanumBarunGothic, Baekmuk
// Batang) beside two that were trained on, three sizes, light noise. Prints
// the character error rate and the driver's box agreement with the renderer;
// touching lines (negative letter spacing, bold at the small size) are read
// with the splitting of touching pieces on and off, clean lines with the
// shape re-scoring on and off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "FontLine.h"
#include "LineTexts.h"
#include "RowSplitKSeg.h"
#include "glyphk/glyphk.h"
#include "recog/PieceCandidates.h"
#include "sylla32/sylla32.h"

namespace {

// One font of the run. The file is looked for at run time, so an entry may name a font that is not
// installed.
struct FontCase {
  const char* name;
  const char* file;
  // Handed to LineFont::Open along with the path; only the .ttc entry, a collection of several
  // faces, gives a non-empty value.
  const char* prefer;
  // Picks the error limit of the first test, 0.30 or 0.50, and the tag in the printed lines; the
  // reading itself does not depend on it.
  bool trained;
};

const FontCase kFonts[] = {
    {"NanumBarunGothic", "/usr/share/fonts/truetype/nanum/NanumBarunGothic.ttf", "", false},
    {"Baekmuk Batang", "/usr/share/fonts/truetype/baekmuk/batang.ttf", "", false},
    {"UnDotum", "/usr/share/fonts/truetype/unfonts-core/UnDotum.ttf", "", true},
    {"Noto Sans CJK KR", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", " KR", true},
};

// Intersection over union of two boxes whose sides are inclusive, hence the + 1 in every width and
// height. Columns 0..9 against 5..14 on the same ten rows share 5 x 10 = 50 pixels, so the result
// is 50 / (100 + 100 - 50) = 0.33.
double Overlap(const glyph_fonts::InkBox& a, const rowsplitk_seg::Box& b) {
  const int w = std::min(a.right, b.right) - std::max(a.left, b.left) + 1;
  const int h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top) + 1;
  // Boxes apart in both directions have two negative extents, whose product would look like a real
  // overlap. Neighbours such as 0..9 and 10..19 give exactly 0 here.
  if (w <= 0 || h <= 0) return 0;
  const double inter = static_cast<double>(w) * h;
  const double areaA = static_cast<double>(a.right - a.left + 1) * (a.bottom - a.top + 1);
  const double areaB = static_cast<double>(b.right - b.left + 1) * (b.bottom - b.top + 1);
  return inter / (areaA + areaB - inter);
}

class RecognisedLines : public ::testing::Test {
 protected:
  // Runs before each test, so every test opens its own model and builds its own texts. A failed
  // ASSERT here keeps the test body from running.
  void SetUp() override {
    model = GTTQ_GLYPHK_Initial(SYLLA32_PROGRAM_DIR "/glyphk.db");
    ASSERT_NE(model, nullptr);
    texts = sylla32_test::ProseLines(SYLLA32_TESTDATA "/korean_prose.txt");
    const auto words = sylla32_test::WordLines(SYLLA32_WORD_LIST, 2, 14, 997);
    texts.insert(texts.end(), words.begin(), words.end());
    ASSERT_GE(texts.size(), 10u);
  }
  // The two switches belong to the library and outlive the fixture. Putting both on again here
  // keeps a test that ended early, or left splitting off, from changing the next one.
  void TearDown() override {
    sylla32::SetPieceSplitting(true);
    sylla32::SetShapeRescoring(true);
    GTTQ_GLYPHK_Exit(model);
  }

  // Read only adds to these counts, so one Tally can gather several fonts and sizes.
  struct Tally {
    int errors = 0, length = 0, boxes = 0, agreed = 0;
    // Errors are summed before dividing, so long lines weigh more than short ones: 1 of 10 and 1
    // of 40 give 2 / 50 = 0.04. With nothing read the rate is 1.0, which fails the upper limits
    // instead of passing them.
    double Cer() const { return length > 0 ? static_cast<double>(errors) / length : 1.0; }
  };
  // Renders every text with options (seeded by line) and reads it.
  void Read(const glyph_fonts::LineFont& font, glyph_fonts::LineOptions o, bool noDynamic, Tally* t,
            int spacingCycle = 0) {
    std::string dictFolder = SYLLA32_PROGRAM_DIR "/";
    for (size_t i = 0; i < texts.size(); ++i) {
      o.seed = static_cast<uint32_t>(1000 * o.pixelSize + i);
      if (spacingCycle > 0) o.letterSpacing = -1 - static_cast<int>(i % spacingCycle);
      glyph_fonts::RenderedLine line;
      ASSERT_TRUE(font.Render(texts[i], o, &line));
      // The line box comes from the renderer, so finding lines on a page plays no part in the
      // measured rates.
      const rowsplitk_seg::Box lineBox{line.line.left, line.line.top, line.line.right, line.line.bottom};
      // This cut serves the agreement count alone; the recognition below works from the
      // segmentation built separately.
      const auto cut = rowsplitk_seg::CutCharBoxes(line.bits.data(), line.width, line.height, lineBox, false);
      for (const auto& want : line.chars) {
        ++t->boxes;
        // Counts rendered boxes that some cut box matches. A glyph cut into equal halves reaches
        // only 0.5 and is missed; surplus cut boxes are not counted against the driver.
        t->agreed += std::any_of(cut.begin(), cut.end(), [&](const auto& b) { return Overlap(want, b) >= 0.6; });
      }
      _seg_regioninfo* seg = rowsplitk_seg::BuildSegmentation(line.bits.data(), line.width, line.height,
                                                              {{lineBox, false, {lineBox}}});
      ASSERT_NE(seg, nullptr);
      const auto recognise = noDynamic ? TQ_SYLLA32_RecogIdx_NODYNAMIC : TQ_SYLLA32_RecogIdx;
      _regioninfo* result =
          recognise(line.bits.data(), line.width, line.height, seg, 0, dictFolder.data(), model, nullptr, nullptr);
      ASSERT_NE(result, nullptr);
      const auto [e, n] = sylla32_test::CharErrors(texts[i], sylla32_test::ResultText(result));
      t->errors += e;
      t->length += n;
      TQ_SYLLA32_FreeInfo(result);
      rowsplitk_seg::FreeSegmentation(seg);
    }
  }

  // Calls body(font case, font, size) for each installed font and size;
  // returns how many fonts were read.
  template <typename Body>
  int EachFontAndSize(Body body) {
    int fontsRead = 0;
    for (const FontCase& f : kFonts) {
      // A missing font is reported and passed over, so the tests can run with only some of the
      // fonts installed.
      if (!std::filesystem::exists(f.file)) {
        std::printf("%s: not installed\n", f.name);
        continue;
      }
      auto font = glyph_fonts::LineFont::Open(f.file, f.prefer);
      // ASSERT_TRUE would need a function returning void, so the failure is recorded here and the
      // next line skips the font.
      EXPECT_TRUE(font) << f.name;
      if (!font) continue;
      ++fontsRead;
      for (int size : {24, 32, 48}) body(f, *font, size);
    }
    return fontsRead;
  }

  GlyphkHandle* model = nullptr;
  std::vector<std::u32string> texts;
};

TEST_F(RecognisedLines, RenderedHangulLinesPerFontAndSize) {
  // Totals over all fonts and sizes, for the comparison of the two entry points at the end.
  Tally all, allNoDynamic;
  const int fontsRead = EachFontAndSize([&](const FontCase& f, const glyph_fonts::LineFont& font, int size) {
    SCOPED_TRACE(std::string(f.name) + " " + std::to_string(size));
    glyph_fonts::LineOptions o;
    o.pixelSize = size;
    Tally t;
    Read(font, o, false, &t);
    const double agreement = static_cast<double>(t.agreed) / t.boxes;
    std::printf("%-18s %2d px: CER %.3f (%d/%d), driver boxes agree %.3f (%d/%d)%s\n", f.name, size, t.Cer(),
                t.errors, t.length, agreement, t.agreed, t.boxes, f.trained ? "" : "  [not trained on]");
    EXPECT_LT(t.Cer(), f.trained ? 0.30 : 0.50);
    EXPECT_GT(agreement, 0.80);
    Tally n;
    // The same options give the same seeds as the first reading, so only the entry point differs.
    Read(font, o, true, &n);
    all.errors += t.errors;
    all.length += t.length;
    allNoDynamic.errors += n.errors;
    allNoDynamic.length += n.length;
  });
  // Without any font both totals would have the rate 1.0 and the last comparison would hold with
  // nothing read.
  EXPECT_GT(fontsRead, 0);
  std::printf("all plain lines: CER %.3f (%d/%d), NODYNAMIC %.3f (%d/%d)\n", all.Cer(), all.errors, all.length,
              allNoDynamic.Cer(), allNoDynamic.errors, allNoDynamic.length);
  // Compared on the totals, so a single font or size may go the other way.
  EXPECT_LE(all.Cer(), allNoDynamic.Cer());
}

// Read lines with their spaces wiped and re-spaced by the word segmentation:
// its breaks against the rendered word starts.
TEST_F(RecognisedLines, WordSegmentationFindsTheRenderedBreaks) {
  int truePos = 0, predicted = 0, rendered = 0;
  EachFontAndSize([&](const FontCase&, const glyph_fonts::LineFont& font, int size) {
    // The word breaks are measured at one size only; the other calls return at once.
    if (size != 32) return;
    glyph_fonts::LineOptions o;
    o.pixelSize = size;
    std::string dictFolder = SYLLA32_PROGRAM_DIR "/";
    for (size_t i = 0; i < texts.size(); ++i) {
      o.seed = static_cast<uint32_t>(1000 * size + i);
      glyph_fonts::RenderedLine line;
      ASSERT_TRUE(font.Render(texts[i], o, &line));
      // One entry per character other than a space, true where a space came before it: "ab cd"
      // gives false, false, true, false.
      std::vector<bool> wordStart;
      bool afterSpace = false;
      for (char32_t c : texts[i]) {
        if (c == U' ') {
          afterSpace = true;
          continue;
        }
        // The first character of a line is no break even after a leading space, since the list is
        // still empty then.
        wordStart.push_back(afterSpace && !wordStart.empty());
        afterSpace = false;
      }
      // Entry k of wordStart must belong to line.chars[k]. If the counts differ the pairing is
      // lost, so the line is left out before it adds to any count.
      if (wordStart.size() != line.chars.size()) continue;  // a character without ink
      rendered += static_cast<int>(std::count(wordStart.begin(), wordStart.end(), true));
      const rowsplitk_seg::Box lineBox{line.line.left, line.line.top, line.line.right, line.line.bottom};
      _seg_regioninfo* seg = rowsplitk_seg::BuildSegmentation(line.bits.data(), line.width, line.height,
                                                              {{lineBox, false, {lineBox}}});
      _regioninfo* result =
          TQ_SYLLA32_RecogIdx(line.bits.data(), line.width, line.height, seg, 0, dictFolder.data(), model, nullptr,
                              nullptr);
      ASSERT_NE(result, nullptr);
      // Clears the spaces set during recognition, so that the ones found below come from KRWordSeg
      // alone.
      for (ResultLine* l = result->first; l != nullptr; l = l->next)
        for (ResultChar* c = l->first; c != nullptr; c = c->next) c->spaces = 0;
      KRWordSeg(result);
      // Marks rendered breaks already matched, so two result characters lying on one syllable
      // cannot both score.
      std::vector<bool> found(wordStart.size(), false);
      for (ResultLine* l = result->first; l != nullptr; l = l->next)
        for (ResultChar* c = l->first; c != nullptr; c = c->next) {
          // spaces counts the blanks in front of a character; in front of the first one there is
          // no break between words.
          if (c == l->first || c->spaces == 0) continue;
          ++predicted;
          const rowsplitk_seg::Box box{c->left, c->top, c->right, c->bottom};
          // Recognition may split or merge syllables, so positions in the two lists need not
          // agree; the rendered character is found by the largest overlap instead.
          size_t best = 0;
          double bestOverlap = 0;
          for (size_t k = 0; k < line.chars.size(); ++k)
            if (const double v = Overlap(line.chars[k], box); v > bestOverlap) {
              bestOverlap = v;
              best = k;
            }
          // Looser than the 0.6 of the driver check: half a syllable, at 0.5, still finds its
          // place. A prediction that fails here stays in predicted and lowers the precision.
          if (bestOverlap > 0.3 && wordStart[best] && !found[best]) {
            found[best] = true;
            ++truePos;
          }
        }
      TQ_SYLLA32_FreeInfo(result);
      rowsplitk_seg::FreeSegmentation(seg);
    }
  });
  // Also fails when no font was read, as the count returned by EachFontAndSize is not used here.
  ASSERT_GT(rendered, 0);
  // With no break predicted the precision is 0 and the test fails. For 100 rendered breaks, 90
  // predicted and 85 right, precision is 0.944 and recall 0.85.
  const double precision = predicted > 0 ? static_cast<double>(truePos) / predicted : 0;
  const double recall = static_cast<double>(truePos) / rendered;
  std::printf("word breaks of re-spaced lines (32 px): precision %.3f (%d/%d), recall %.3f (%d/%d)\n", precision,
              truePos, predicted, recall, truePos, rendered);
  EXPECT_GT(precision, 0.90);
  EXPECT_GT(recall, 0.80);
}

// Letter spacing -1 to -3 pixels line by line, bold at 24 px: the driver
// leaves touching syllables in one box, which the splitting cuts.
TEST_F(RecognisedLines, TouchingSyllablesWithSplittingOnAndOff) {
  Tally on[2], off[2];  // RecogIdx, _NODYNAMIC
  EachFontAndSize([&](const FontCase& f, const glyph_fonts::LineFont& font, int size) {
    glyph_fonts::LineOptions o;
    o.pixelSize = size;
    o.bold = size == 24;
    // a holds the readings with splitting on, b those with it off, for this font and size.
    Tally a[2], b[2];
    // dyn is the index into the tallies: 1 stands for the NODYNAMIC entry, not for the dictionary.
    for (int dyn = 0; dyn < 2; ++dyn) {
      sylla32::SetPieceSplitting(true);
      Read(font, o, dyn == 1, &a[dyn], 3);
      sylla32::SetPieceSplitting(false);
      Read(font, o, dyn == 1, &b[dyn], 3);
      on[dyn].errors += a[dyn].errors;
      on[dyn].length += a[dyn].length;
      off[dyn].errors += b[dyn].errors;
      off[dyn].length += b[dyn].length;
    }
    std::printf("%-18s %2d px%s touching: CER %.3f split, %.3f unsplit; NODYNAMIC %.3f split, %.3f unsplit%s\n",
                f.name, size, o.bold ? " bold" : "     ", a[0].Cer(), b[0].Cer(), a[1].Cer(), b[1].Cer(),
                f.trained ? "" : "  [not trained on]");
  });
  sylla32::SetPieceSplitting(true);
  std::printf("touching lines: CER %.3f with splitting (%d/%d), %.3f without; NODYNAMIC %.3f, %.3f\n", on[0].Cer(),
              on[0].errors, on[0].length, off[0].Cer(), on[1].Cer(), off[1].Cer());
  // Splitting also cuts syllables read poorly as a whole at their inner
  // gaps; the re-segmentation of the post-pass merges such parts back.
  EXPECT_LT(on[0].Cer(), 0.40);
  EXPECT_LE(on[0].Cer(), off[0].Cer());
  EXPECT_LE(on[0].Cer(), on[1].Cer());
  // Without the dictionary, splitting may cost a little: the rate has to stay less than 0.10 above
  // the unsplit one.
  EXPECT_LT(on[1].Cer(), off[1].Cer() + 0.10);
}

// Clean lines (no noise, normal spacing, splitting off): the first candidate
// after the shape re-scoring against glyphk's own first candidate.
TEST_F(RecognisedLines, RescoringKeepsTheTopCandidateOnCleanLines) {
  // Both gather every font and size; only their totals are compared.
  Tally raw, rescored;
  sylla32::SetPieceSplitting(false);
  EachFontAndSize([&](const FontCase&, const glyph_fonts::LineFont& font, int size) {
    glyph_fonts::LineOptions o;
    o.pixelSize = size;
    o.noise = false;
    sylla32::SetShapeRescoring(false);
    // NODYNAMIC, so that the dictionary does not replace first candidates and hide what the
    // re-scoring changes.
    Read(font, o, true, &raw);
    sylla32::SetShapeRescoring(true);
    Read(font, o, true, &rescored);
  });
  std::printf("clean lines, top-1: glyphk raw %.3f (%d/%d errors), after re-scoring %.3f (%d errors)\n",
              1 - raw.Cer(), raw.errors, raw.length, 1 - rescored.Cer(), rescored.errors);
  // Error counts can be compared directly, as both readings cover the same texts.
  EXPECT_LE(rescored.errors, raw.errors);
}

}  // namespace
