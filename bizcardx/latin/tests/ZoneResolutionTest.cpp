#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WordFixtures.h"
#include "latin/Dictionaries.h"
#include "latin/LetterClasses.h"
#include "latin/PassState.h"
#include "latin/post/CaseByZones.h"
#include "latin/post/GlyphPixels.h"
#include "latin/post/LineZones.h"
#include "latin/post/WordFlags.h"
#include "latin/post/ZoneResolution.h"

namespace {

using wordtest::Alternatives;
using wordtest::CharSpec;
using wordtest::MakeWord;
using wordtest::Text;
using Word = std::unique_ptr<LatinWordCand>;

LatinZoneGuess Guess(int U, int M, int L, int D) {
  LatinZoneGuess g{U, M, L, D, 0};
  if (U != -2 && L != -2) g.seen |= kSeenTall;
  if (M != -2 && L != -2) g.seen |= kSeenSmall;
  if (M != -2 && D != -2) g.seen |= kSeenDescending;
  return g;
}

class ZoneResolution : public ::testing::Test {
 protected:
  LatinRunContext run;

 protected:
  void SetUp() override {
    Latin_SetupLetterClasses();
    run.ResetShapeFamilies();
    run.pass.resegmenting = 0;
    run.pass.numericWord = 0;
    run.pass.currentLine = nullptr;
    run.pass.currentImage = nullptr;
    run.pass.wordCaseStyle = kCaseStyleLower;
  }
  void TearDown() override {
    latinModelCount = savedModels;
    latinLangLoaded[104] = 0;
  }

  // The word's slots as filled, with the given zones where not 0xFF.
  std::vector<LatinCharSlot> Slots(LatinWordCand* w, const std::vector<uint8_t>& zones = {}) {
    std::vector<LatinCharSlot> slots(static_cast<size_t>(w->charCount) + 1);
    const int n = Latin_FillCharSlots(run, w, slots.data());
    slots.resize(static_cast<size_t>(n));
    for (size_t i = 0; i < zones.size() && i < slots.size(); ++i)
      if (zones[i] != 0xFF) slots[i].zones = zones[i];
    return slots;
  }
  void Resolve(LatinWordCand* w, std::vector<LatinCharSlot>& slots, const std::vector<LatinZoneGuess>& g,
               int tHeight = -1) {
    Latin_ResolveByZones(run, w, slots.data(), static_cast<int>(slots.size()), g.data(), static_cast<int>(g.size()),
                         tHeight);
  }

  const int savedModels = latinModelCount;
};

TEST_F(ZoneResolution, UnreadableBlobsHighInTheLineBecomeQuotes) {
  // Two blobs: judged against the next word's rows.
  Word pair(MakeWord({{"u", 0, 0, 5, 5, 400}, {"x", 8, 0, 13, 5, 400}}));
  pair->next.reset(MakeWord({{"H", 20, 0, 29, 19}}));
  auto slots = Slots(pair.get());
  Resolve(pair.get(), slots, {});
  EXPECT_EQ(Text(pair.get()), "''");
  // Three or more: against the word's own rows; 'u' and 'n' are double.
  Word three(MakeWord({{"u", 0, 0, 5, 5, 400}, {"x", 8, 0, 13, 5, 400}, {"H", 20, 0, 29, 19}}));
  slots = Slots(three.get());
  Resolve(three.get(), slots, {});
  EXPECT_EQ(Text(three.get()), "\"'H");
}

TEST_F(ZoneResolution, RulesAgainstOneTallGuess) {
  struct Case {
    const char* codes;
    int top, right, bottom;
    uint8_t zones;
    const char* want;  // alternatives after
  };
  const std::vector<Case> cases = {
      {"-", 17, 3, 19, 0xFF, "."},                 // width + 1 within 1.5 x (height + 1)
      {"-", 17, 9, 19, 0xFF, "_"},
      {"_", 8, 9, 10, 0xFF, "-"},                  // well above the base line
      {"'", 17, 2, 23, 0xFF, ","},                 // hangs below the base line
      {",", 0, 2, 5, 0xFF, "'"},                   // up at the capital line
      {"/l", 0, 5, 19, 0xFF, "l/"},                // on the base line, no taller than capitals
      {"/l", 0, 5, 26, 0xFF, "/l"},                // reaches below: stays
      {"vy", 6, 9, 25, 3, "y"},                    // a 'v' reaching below the base line
      {"vy", 6, 9, 19, 3, "v"},
      {"Lt", 4, 5, 19, 0xFF, "tt"},                // a narrow 'L' under the capital line
      {"j", 6, 3, 19, kZoneSmall, "i"},            // 'j' of small-letter rows
      {"i", 0, 3, 25, kZoneDescending, "j"},      // reaching below the base line
      {"{e", 8, 5, 19, 0xFF, "e{"},                // a bracket of small-letter rows
      {"{I", 0, 5, 19, 0xFF, "I{"},                // and of capital height
  };
  const std::vector<LatinZoneGuess> g = {Guess(0, -2, 19, -2)};
  for (const Case& c : cases) {
    Word w(MakeWord({{c.codes, 0, c.top, c.right, c.bottom}}));
    auto slots = Slots(w.get(), {c.zones});
    Resolve(w.get(), slots, g);
    EXPECT_EQ(Alternatives(w->chars.get()), c.want) << c.codes << " " << c.top << ".." << c.bottom;
  }
  Word slash(MakeWord({{"/l", 0, 0, 5, 19}}));
  auto slots = Slots(slash.get());
  Resolve(slash.get(), slots, g);
  EXPECT_NE(slash->chars->flags & kCharSlanted, 0u);
}

TEST_F(ZoneResolution, RaisedSmallOIsDegreeOnlyWithALanguagePack) {
  for (int models : {1, 2}) {
    latinModelCount = models;
    Word w(MakeWord({{"N", 0, 0, 9, 19}, {"oO", 11, 0, 16, 6}}));
    auto slots = Slots(w.get());
    Resolve(w.get(), slots, {});
    EXPECT_EQ(Text(w.get()), models > 1 ? "N\xB0" : "No") << models;
  }
}

TEST_F(ZoneResolution, BackslashAndVMergeIntoWOutsideTheFinalPass) {
  const std::vector<LatinZoneGuess> g = {Guess(0, 6, 19, -2)};
  for (int reseg : {0, 1}) {
    run.pass.resegmenting = reseg;
    Word w(MakeWord({{"H", 0, 0, 9, 19}, {"\\", 11, 6, 15, 19}, {"vy", 15, 6, 24, 19}}));
    auto slots = Slots(w.get(), {kZoneTall, 0, kZoneSmall});
    Resolve(w.get(), slots, g);
    EXPECT_EQ(Text(w.get()), reseg == 0 ? "Hw" : "H\\v");
    EXPECT_EQ(w->charCount, reseg == 0 ? 2 : 3);
    if (reseg == 0) {
      EXPECT_EQ(w->chars->next->right, 24);
    }
  }
}

TEST_F(ZoneResolution, WordWithoutGuesses) {
  struct Case {
    std::vector<std::string> codes;
    std::string want;
  };
  const std::vector<Case> cases = {
      {{"C", "o", "S", "X", "o"}, "cosxo"},  // mixed case of one height: small
      {{"C", "O", "S", "X", "O"}, "COSXO"},  // capitals only: unchanged
      {{"l", "N", "C"}, "lNC"},              // an 'l' shape: capitals, 'l' without an 'I' stays
      {{"lI", "o", "x"}, "IOX"},
      {{"O", "o", "l"}, "Ool"},              // only o and l shapes: unchanged
  };
  for (const Case& c : cases) {
    Word w(wordtest::Letters(c.codes, 0, 0, 19));
    auto slots = Slots(w.get());
    Resolve(w.get(), slots, {});
    EXPECT_EQ(Text(w.get()), c.want);
  }
  // With the height of a 't': taller look-alikes grow, shorter ones shrink.
  Word t(MakeWord({{"t", 0, 4, 5, 19}, {"o", 8, 0, 15, 19}, {"S", 18, 8, 25, 19}, {"lI", 28, 8, 31, 19}}));
  auto slots = Slots(t.get());
  Resolve(t.get(), slots, {}, 16);
  EXPECT_EQ(Text(t.get()), "tOsi");
}

// Capital and small letters by size (shrink and grow rules).
TEST_F(ZoneResolution, CaseBySize) {
  struct Case {
    const char* codes;
    int top;
    uint8_t zones;
    uint8_t style;
    const char* want;
  };
  const std::vector<Case> cases = {
      {"O", 0, 3, kCaseStyleLower, "O"},       // as tall as the capitals
      {"O0", 6, 3, kCaseStyleLower, "o"},      // small-letter height, count 1
      {"S5", 6, kZoneSmall, kCaseStyleLower, "sS"},
      {"c0", 0, 3, kCaseStyleLower, "C0"},     // reaches the capital line
      {"cox", 0, 3, kCaseStyleLower, "C"},
      {"c0", 6, 3, kCaseStyleLower, "c0"},
      {"s", 6, 3, kCaseStyleCapitals, "S"},    // capitals style, whatever the rows
      {"a8", 6, 3, kCaseStyleCapitals, "88"},
      {"a8", 0, 3, kCaseStyleLower, "88"},
      {"a8", 6, 3, kCaseStyleLower, "a8"},
  };
  const std::vector<LatinZoneGuess> g = {Guess(0, 6, 19, -2)};
  for (const Case& c : cases) {
    run.pass.wordCaseStyle = c.style;
    Word w(MakeWord({{c.codes, 0, c.top, 9, 19}}));
    auto slots = Slots(w.get(), {c.zones});
    Latin_CaseBySize(run, w.get(), slots.data(), g.data(), 1);
    EXPECT_EQ(Alternatives(w->chars.get()), c.want) << c.codes << " " << c.top;
  }
  run.pass.numericWord = 1;
  run.pass.wordCaseStyle = kCaseStyleLower;
  Word o(MakeWord({{"O", 0, 6, 9, 19}}));
  auto slots = Slots(o.get(), {kZoneSmall});
  Latin_CaseBySize(run, o.get(), slots.data(), g.data(), 1);
  EXPECT_EQ(Alternatives(o->chars.get()), "0");
}

TEST_F(ZoneResolution, DescendingCasePairs) {
  const std::vector<LatinZoneGuess> desc = {Guess(-2, 6, 19, 25)};
  Word p(MakeWord({{"Pp", 0, 6, 9, 25}}));
  auto slots = Slots(p.get(), {3});
  Latin_CasePairByZones(&slots[0], 'P', 'p', desc.data(), 1, nullptr);
  EXPECT_EQ(Alternatives(p->chars.get()), "p");

  // A 'g' above the capital line is a '9' only beside a digit.
  const std::vector<LatinZoneGuess> tall = {Guess(4, -2, 21, -2)};
  for (const char* next : {"5", "x"}) {
    Word w(MakeWord({{"g9", 0, 0, 9, 19, 95}, {next, 12, 4, 21, 21}}));
    auto s = Slots(w.get(), {5});
    Latin_CasePairByZones(&s[0], '9', 'g', tall.data(), 1, nullptr);
    EXPECT_EQ(Alternatives(w->chars.get()), next[0] == '5' ? "9" : "g9") << next;
  }
}

TEST_F(ZoneResolution, AccentedPairsAndUmlaut) {
  const std::vector<LatinZoneGuess> g = {Guess(0, 6, 19, -2)};
  struct Case {
    std::string codes;
    int top;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"\xD6\xF6", 0, "\xF6"},   // no taller than the capitals
      {"\xD8\xF8", 0, "\xD8\xF8"},
      {"\xD8\xF8", 5, "\xF8"},   // under four fifths of the capital height
      {"\xF6o", -5, "\xD6"},     // taller than the capitals
  };
  for (const Case& c : cases) {
    Word w(MakeWord({{c.codes, 0, c.top, 9, 19}}));
    const uint8_t capital = static_cast<uint8_t>(c.codes[0]) < 0xE0 ? static_cast<uint8_t>(c.codes[0])
                                                                        : static_cast<uint8_t>(c.codes[0] - 32);
    Latin_AccentCaseByZones(w->chars.get(), g.data(), capital, static_cast<uint16_t>(capital + 32), 1);
    EXPECT_EQ(Alternatives(w->chars.get()), c.want) << c.top;
  }
  Word u(MakeWord({{"uv", 0, 3, 9, 19}}));
  Latin_UmlautByZones(run, u->chars.get(), g.data(), 1);
  EXPECT_EQ(Alternatives(u->chars.get()), "uv");
  latinLangLoaded[104] = 1;
  Latin_UmlautByZones(run, u->chars.get(), g.data(), 1);
  EXPECT_EQ(Alternatives(u->chars.get()), "\xFC");
}

class GlyphPixels : public ::testing::Test {
 protected:
  LatinRunContext run;

 protected:
  static constexpr int kWidth = 16, kHeight = 16;
  void SetUp() override {
    run.pass.currentImage = image.data();
    run.pass.currentWidth = kWidth;
    run.pass.currentHeight = kHeight;
  }
  void TearDown() override { run.pass.currentImage = nullptr; }
  void Set(int x, int y) { image[static_cast<size_t>(y * 2 + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8)); }
  void Run(int x0, int x1, int y) {
    for (int x = x0; x <= x1; ++x) Set(x, y);
  }
  std::vector<uint8_t> image = std::vector<uint8_t>(2 * kHeight, 0);
};

TEST_F(GlyphPixels, LeftStemAndTopJoins) {
  LatinChar c{};
  c.left = 2, c.right = 7, c.top = 0, c.bottom = 9;
  for (int y = 0; y < 6; ++y) Set(3, y);
  EXPECT_EQ(Latin_HasLeftStem(run, &c), 0);  // 6 rows of 10: not over two thirds
  Set(3, 6);
  EXPECT_EQ(Latin_HasLeftStem(run, &c), 1);
  c.right = 4;
  EXPECT_EQ(Latin_HasLeftStem(run, &c), 1);  // under three columns wide

  LatinChar r{};
  r.left = 2, r.right = 6, r.top = 0, r.bottom = 14;
  Set(6, 5);
  Set(7, 5);
  EXPECT_EQ(Latin_TopJoinsRight(run, &r), 0);  // below the first five rows
  Set(6, 2);
  Set(7, 2);
  EXPECT_EQ(Latin_TopJoinsRight(run, &r), 1);

  Set(9, 1);
  Set(10, 1);
  EXPECT_EQ(Latin_TopJoinsLeft(run, 10, 0, 14, 15), 1);
  EXPECT_EQ(Latin_TopJoinsLeft(run, 11, 0, 14, 15), 0);
  EXPECT_EQ(Latin_TopJoinsLeft(run, 0, 0, 4, 15), 0);    // no column left of the image
  EXPECT_EQ(Latin_TopJoinsLeft(run, 10, 0, 16, 15), 0);  // right column outside the image
}

TEST_F(GlyphPixels, RShape) {
  LatinChar c{};
  c.left = 0, c.right = 11, c.top = 0, c.bottom = 9;
  for (int y = 0; y < 5; ++y) Run(5, 10, y);  // wide top reaching right
  for (int y = 5; y < 10; ++y) Run(1, 3, y);  // narrow foot further left
  EXPECT_EQ(Latin_IsRShape(run, &c), 1);
  image.assign(image.size(), 0);
  for (int y = 0; y < 10; ++y) Run(1, 8, y);
  EXPECT_EQ(Latin_IsRShape(run, &c), 0);
  c.right = 2;
  EXPECT_EQ(Latin_IsRShape(run, &c), 0);
}

}  // namespace
