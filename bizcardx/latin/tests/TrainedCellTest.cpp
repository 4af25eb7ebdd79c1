// Cells of rendered text read with the trained Latin models: the accent and
// I / l / 1 shape tests on the training faces, accented words with their
// language pack, and the cells of a rendered card's line images.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "GlyphRender.h"
#include "bizcardx/Card50.h"
#include "latin/Dictionaries.h"
#include "latin/PieceReader.h"
#include "latin/ShapeTests.h"
#include "pipeline/Preprocess.h"
#include "seam/ModelFile.h"
#include "testsupport/CardRenderer.h"
#include "testsupport/EditDistance.h"

namespace {

const std::string kProgramDir = BIZCARDX_PROGRAM_DIR;
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/", kLiberation = "/usr/share/fonts/truetype/liberation2/";

// Frees what is loaded before building the request, so a failed load leaves no earlier language
// behind to be read by mistake. The && stops at a descriptor that cannot be built, and the loader
// reports success as 0. The models are global while the run belongs to the fixture, so each test
// resets the run's shape families after calling this.
bool LoadLanguage(int language) {
  Card_FreeLatinDictionaries();
  LatinLangDesc request{};
  return Card_BuildLatinLangDesc(language, kProgramDir.c_str(), &request) &&
         Card_LoadLatinDictionaries(kProgramDir.c_str(), request) == 0;
}

// A packed image whose rows top..bottom are the word's.
struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> bits;
  int top = 0, bottom = 0;
};

// The bitmap is taken as cropped to the glyph, so the word's rows are the full height, 0 to height
// - 1.
Image FromGlyph(const BitGlyph& g) {
  Image im{g.width, g.height, g.bits, 0, g.height - 1};
  return im;
}

// Text drawn on its own line (DejaVu Sans), cut at grey 128.
Image RenderLine(const std::string& text, int px) {
  // Half a text size is left free on each side, and the baseline sits at three quarters of the
  // height. At 28 px the image is 56 rows high with the baseline at 42, which leaves 14 rows for
  // descenders.
  const int w = cardtest::TextWidth(text, px) + px, h = 2 * px, baseline = 3 * px / 2;
  cv::Mat grey(h, w, CV_8UC1, cv::Scalar(255));
  cardtest::DrawText(grey, text, px / 2, baseline, px, 0);
  Image im;
  im.width = w;
  im.height = h;
  im.bits.assign(static_cast<size_t>((w + 7) / 8) * h, 0);
  // Both limits start outside the image so that the first ink pixel sets them. Text without ink
  // would leave top greater than bottom.
  im.top = h;
  im.bottom = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (grey.at<uint8_t>(y, x) < 128) {
        // Rows are padded to whole bytes and the leftmost pixel is the high bit. Column 10 goes to
        // byte 1 of its row with mask 0x80 >> 2 = 0x20.
        im.bits[static_cast<size_t>(y * ((w + 7) / 8) + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
        im.top = std::min(im.top, y);
        im.bottom = std::max(im.bottom, y);
      }
  return im;
}

// The codes read, one cell per main component with its marks, left to right.
std::vector<uint16_t> ReadCells(LatinRunContext& run, const Image& im) {
  std::vector<uint16_t> codes;
  LatinPieceReader reader(run, im.bits.data(), im.width, im.height, im.top, im.bottom);
  // HasComponents is asked before Components is touched, on the first turn as on later ones.
  for (int i = 0; reader.HasComponents() && i < Latin_Size(reader.Components()); ++i) {
    LatinCell cell;
    reader.ReadComponent(i, false, &cell);
    // A cell without candidates still gives one code, so it costs one substitution in the edit
    // distance and the cells after it keep their positions.
    codes.push_back(cell.candidateCount > 0 ? cell.codes[0] : '~');
    LatinCell_Release(&cell);
  }
  return codes;
}

// Windows-1252 codes of a UTF-8 string of Latin-1 letters.
std::vector<uint16_t> Codes(const std::string& utf8) {
  std::vector<uint16_t> out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<uint8_t>(utf8[i]);
    // Cells carry no word spaces, so blanks are left out of the wanted codes too.
    if (c == ' ') continue;
    if (c >= 0xC0 && i + 1 < utf8.size()) {
      // Joins a two-byte sequence and steps over its second byte. 'é' is C3 A9: (0x03 << 6) | 0x29
      // = 0xE9, which is also its Windows-1252 code. Longer sequences are not handled, so test
      // words must keep to letters up to U+00FF.
      out.push_back(static_cast<uint16_t>(((c & 0x1F) << 6) | (static_cast<uint8_t>(utf8[++i]) & 0x3F)));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

struct Face {
  const char* name;
  std::string path;
};

// The order matters: SetUp adds the fonts in this order, and the tests use one index both for the
// renderer's face and for the name here. The serif test picks faces 1 and 3 by number.
const std::vector<Face>& TrainingFaces() {
  static const std::vector<Face> faces = {{"DejaVuSans", kDejaVu + "DejaVuSans.ttf"},
                                          {"DejaVuSerif", kDejaVu + "DejaVuSerif.ttf"},
                                          {"LiberationSans", kLiberation + "LiberationSans-Regular.ttf"},
                                          {"LiberationSerif", kLiberation + "LiberationSerif-Regular.ttf"}};
  return faces;
}

class TrainedCellTest : public ::testing::Test {
 protected:
  LatinRunContext run;

 protected:
  void SetUp() override {
    // A font that cannot be added is a fatal failure in SetUp, so the test body does not run with
    // shifted face indices.
    for (const Face& f : TrainingFaces()) ASSERT_TRUE(renderer.AddFont({f.path, ""})) << f.path;
  }
  // Runs also when an ASSERT has ended the test early, so the global dictionaries do not reach the
  // next test.
  void TearDown() override { Card_FreeLatinDictionaries(); }

  // The glyph's cell (body with its marks collected) handed to test; false
  // when the face cannot draw it.
  template <typename F>
  bool WithCell(int face, char32_t ch, int px, F test) {
    BitGlyph g;
    if (!renderer.Render(face, ch, px, 128, &g)) return false;
    const Image im = FromGlyph(g);
    LatinPieceReader reader(run, im.bits.data(), im.width, im.height, im.top, im.bottom);
    const int main = reader.MainComponent();
    // A glyph without a main component is reported like one that cannot be drawn, and test is not
    // called.
    if (main < 0) return false;
    LatinCell cell;
    reader.ReadComponent(main, true, &cell);
    // The callers ask the shape tests about doubtful readings only.
    cell.distances[0] = std::max<uint16_t>(cell.distances[0], 80);
    // The cell lives only for this call, as it is released straight after. The callback must copy
    // out what it wants to keep. It sees a first distance of at least 80: a reading at 35 arrives
    // as 80, one at 120 unchanged.
    test(&cell);
    LatinCell_Release(&cell);
    return true;
  }

  GlyphRenderer renderer;
};

}  // namespace

TEST_F(TrainedCellTest, AccentShapeTestsOnTheTrainingFaces) {
  ASSERT_TRUE(LoadLanguage(16));
  run.ResetShapeFamilies();
  struct Expect {
    const char* what;
    char32_t ch;
    int (*test)(LatinCell*);
    bool want;  // the test's answer is "yes" (for ClassifyAccent: result equals value)
    int value;
  };
  auto accent = [](LatinCell* c) { return LatinCell_ClassifyAccent(c); };
  // Twelve rows over four faces and three sizes give at most 144 cells. The accent and mark tests
  // are each asked about shapes they must accept and shapes they must refuse, so a test with a
  // constant answer cannot pass.
  const std::vector<Expect> expects = {
      {"e acute is 4", U'é', accent, true, 4},
      {"e circumflex is not 4", U'ê', accent, false, 4},
      {"e diaeresis is not 4", U'ë', accent, false, 4},
      {"a tilde is 5", U'ã', accent, true, 5},
      {"a circumflex is not 5", U'â', accent, false, 5},
      {"a diaeresis has two dots", U'ä', LatinCell_HasTwoDotsAbove, true, 1},
      {"a ring has no two dots", U'å', LatinCell_HasTwoDotsAbove, false, 1},
      {"a ring has its ring", U'å', LatinCell_HasRingAbove, true, 1},
      {"a grave has no ring", U'à', LatinCell_HasRingAbove, false, 1},
      {"i has an upright dot", U'i', LatinCell_TopMarkIsUpright, true, 1},
      {"i acute is slanted", U'í', LatinCell_TopMarkIsUpright, false, 1},
      {"i grave is slanted", U'ì', LatinCell_TopMarkIsUpright, false, 1},
  };
  // Faces and sizes where the rules answer otherwise, as they stand: a
  // diaeresis whose dots the notch scan does not part, a ring too tall for
  // the widest-row test at 40 px, a flat tilde.
  const std::set<std::string> known = {
      "a tilde is 5 / LiberationSerif 24",         "a diaeresis has two dots / DejaVuSans 24",
      "a diaeresis has two dots / DejaVuSerif 32", "a diaeresis has two dots / LiberationSerif 24",
      "a ring has its ring / DejaVuSans 40",       "a ring has its ring / DejaVuSerif 40",
      "a ring has its ring / LiberationSans 40"};
  int checked = 0, agreed = 0;
  std::string otherwise;
  for (const Expect& e : expects)
    for (size_t f = 0; f < TrainingFaces().size(); ++f)
      for (int px : {24, 32, 40}) {
        int answer = -1;
        // Glyphs that give no cell are skipped, not failed; the count at the end keeps the test
        // from passing on too few.
        if (!WithCell(static_cast<int>(f), e.ch, px, [&](LatinCell* c) { answer = e.test(c); })) continue;
        // Only the exact value counts as "yes". For "e circumflex is not 4" an answer of 2 gives
        // yes = false, which equals want and so agrees.
        const bool yes = answer == e.value;
        // This text is the key into known, so a change to a label, a face name or the spacing must
        // be made in that list as well.
        const std::string where = std::string(e.what) + " / " + TrainingFaces()[f].name + " " + std::to_string(px);
        ++checked;
        if (yes == e.want) {
          ++agreed;
          // The list is held in both directions: a listed case that begins to agree fails here,
          // and an unlisted one that disagrees fails below. A change in the shape rules or models
          // therefore means updating known.
          EXPECT_EQ(known.count(where), 0u) << where << " now agrees";
        } else {
          otherwise += "\"" + where + "\", ";
          EXPECT_EQ(known.count(where), 1u) << where << " answers " << answer;
        }
      }
  std::printf("accent shape tests: %d of %d agree; otherwise: %s\n", agreed, checked, otherwise.c_str());
  EXPECT_GT(checked, 100);
}

TEST_F(TrainedCellTest, SerifOneCapitalIAndSmallL) {
  ASSERT_TRUE(LoadLanguage(16));
  run.ResetShapeFamilies();
  struct Expect {
    char32_t ch;
    int result;
    uint16_t first;
  };
  const Expect expects[] = {{U'1', 3, '1'}, {U'I', 1, 'I'}, {U'l', 0, 'l'}};
  // The serif '1' of both faces misses the flag tests (at 24 px its widest
  // flag row is (H + 7) / 8, one row short) and reads as a plain bar 'l'.
  const std::set<std::string> known = {"1 / DejaVuSerif 24",    "1 / DejaVuSerif 32",    "1 / DejaVuSerif 40",
                                       "1 / LiberationSerif 24", "1 / LiberationSerif 32", "1 / LiberationSerif 40"};
  std::string otherwise;
  for (const Expect& e : expects)
    for (size_t f : {size_t{1}, size_t{3}})  // the serif faces
      for (int px : {24, 32, 40})
        WithCell(static_cast<int>(f), e.ch, px, [&](LatinCell* c) {
          // The classifier's own reading is replaced by the same three candidates for every glyph,
          // 'l' ahead at 20, then '1' at 21 and 'I' at 22. This also overwrites the raised first
          // distance. What differs between the glyphs is then their shape, not how the model
          // ranked them.
          const uint16_t start[3] = {'l', '1', 'I'};
          c->candidateCount = 3;
          for (int i = 0; i < 3; ++i) {
            c->codes[i] = start[i];
            c->distances[i] = static_cast<uint16_t>(20 + i);
            c->attributes[i] = 0;
          }
          const int result = LatinCell_DecideIl1(c);
          const std::string where =
              std::string(1, static_cast<char>(e.ch)) + " / " + TrainingFaces()[f].name + " " + std::to_string(px);
          // The returned decision and the candidate left in first place must both be right, so
          // codes[0] is read after the call.
          const bool agrees = result == e.result && c->codes[0] == e.first;
          if (!agrees) otherwise += "\"" + where + "\", ";
          EXPECT_EQ(known.count(where), agrees ? 0u : 1u)
              << where << ": result " << result << ", first '" << static_cast<char>(c->codes[0]) << "'";
        });
  std::printf("I/l/1 on serif faces, otherwise: %s\n", otherwise.c_str());
}

TEST_F(TrainedCellTest, AccentedWordsReadTheirLettersWithTheirPack) {
  struct Language {
    int code;
    std::vector<std::string> words;
  };
  const std::vector<Language> languages = {
      {18, {"été", "très", "fenêtre", "Noël", "garçon", "où", "élève"}},
      {19, {"Größe", "über", "schön", "Mädchen", "Straße", "Brücke", "fünf"}},
  };
  for (const Language& l : languages) {
    ASSERT_TRUE(LoadLanguage(l.code)) << l.code;
    // One run serves both languages while the models under it are swapped, so this comes after
    // each load and before the first cell is read.
    run.ResetShapeFamilies();
    size_t errors = 0, letters = 0, accented = 0, accentedRight = 0;
    std::string read;
    for (const std::string& word : l.words)
      for (int px : {28, 36}) {
        const std::vector<uint16_t> want = Codes(word);
        const std::vector<uint16_t> got = ReadCells(run, RenderLine(word, px));
        errors += testsupport::EditDistance(want, got);
        letters += want.size();
        for (size_t i = 0; i < want.size(); ++i)
          if (want[i] >= 0x80) {
            ++accented;
            // Compared position by position, which is stricter than the edit distance. If "été"
            // lost its first cell and read "té", that is one error, yet neither accented letter
            // stands in its place and 0 of 2 count.
            accentedRight += i < got.size() && got[i] == want[i] ? 1 : 0;
          }
        for (uint16_t c : got) read += c < 0x80 ? std::string(1, static_cast<char>(c)) : "#" + std::to_string(c);
        read += " ";
      }
    const double cer = 100.0 * static_cast<double>(errors) / static_cast<double>(letters);
    std::printf("language %d: CER %.1f %%, accented letters %zu of %zu: %s\n", l.code, cer, accentedRight, accented,
                read.c_str());
    EXPECT_LT(cer, 20.0) << read;
    // At least half, kept in whole numbers: of 11 accented letters, 6 pass (12 >= 11) and 5 do
    // not.
    EXPECT_GE(2 * accentedRight, accented) << read;
  }
}

TEST_F(TrainedCellTest, CellsOfARenderedCardsLineImages) {
  ASSERT_TRUE(LoadLanguage(16));
  run.ResetShapeFamilies();
  cardtest::CardScene scene;
  scene.lines = {"Jane Doe", "Sales Manager", "Tel 555 0100 2200", "Example Trading Ltd"};
  const cv::Mat card = cardtest::RenderCard(scene);
  LineImage* lines = nullptr;
  uint16_t count = 0, w = 0, h = 0;
  int32_t angle = 0;
  float scale = 1;
  CardBox box{};
  ASSERT_EQ(Card_PrepareCard(card.data, static_cast<int16_t>(card.cols), static_cast<int16_t>(card.rows), &lines,
                             &count, &angle, &w, &h, &scale, &box),
            0);
  std::vector<std::vector<uint16_t>> rows;
  for (int i = 0; i < count; ++i) {
    const LineImage& li = lines[i];
    // Only lines of direction 0 are read; the others add no row and can match nothing below.
    if (li.direction != 0) continue;
    Image im;
    // The line's bounds are inclusive, hence the + 1: columns 10 to 109 make 100 pixels, 13 bytes
    // a row.
    im.width = li.right - li.left + 1;
    im.height = li.bottom - li.top + 1;
    // The bits are copied and the rows keep only codes, so the line images can be freed once the
    // loop ends.
    im.bits.assign(li.bits, li.bits + static_cast<size_t>((im.width + 7) / 8) * im.height);
    im.top = 0;
    im.bottom = im.height - 1;
    rows.push_back(ReadCells(run, im));
  }
  Card_FreeLineImages(&lines, count);
  // Each line against the closest row read.
  size_t errors = 0, letters = 0;
  std::string all;
  for (const auto& row : rows) {
    for (uint16_t c : row) all += static_cast<char>(c < 0x80 ? c : '#');
    all += "|";
  }
  for (const std::string& line : scene.lines) {
    const std::vector<uint16_t> want = Codes(line);
    // Starting at the line's length caps its errors: a line found nowhere costs all its letters
    // and no more, which keeps the rate from falling below zero. Rows may match more than one
    // line, and rows matching none cost nothing.
    size_t best = want.size();
    for (const auto& row : rows) best = std::min(best, testsupport::EditDistance(want, row));
    errors += best;
    letters += want.size();
  }
  const double top1 = 100.0 - 100.0 * static_cast<double>(errors) / static_cast<double>(letters);
  std::printf("rendered card's line cells: %s top-1 %.1f %%\n", all.c_str(), top1);
  // The four lines hold 50 characters without blanks, so 14 errors give 72 % and pass, while 15
  // give exactly 70 % and fail.
  EXPECT_GT(top1, 70.0) << all;
}
