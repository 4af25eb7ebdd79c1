// The Latin models and the English word list the build made, loaded through
// the engine's exports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "StandInReread.h"
#include "StandInStages.h"
#include "bizcardx/Card50.h"
#include "latin/Dictionaries.h"
#include "latin/FinalWordPass.h"
#include "latin/KnownWord.h"
#include "latin/LetterClasses.h"
#include "latin/PassStages.h"
#include "latin/WordTrie.h"
#include "pipeline/Stages.h"
#include "testsupport/CardRenderer.h"
#include "testsupport/EditDistance.h"
#include "testsupport/TempDir.h"

namespace {

const std::string kProgramDir = BIZCARDX_PROGRAM_DIR;

class TrainedLatinTest : public ::testing::Test {
 protected:
  LatinRunContext run;

 protected:
  void TearDown() override {
    Card50_UnInitialize();
    Card50_SetLang(0);
  }
  void ExpectNothingLoaded() {
    EXPECT_EQ(latinDictLoaded, 0);
    EXPECT_EQ(latinModelCount, 0);
    EXPECT_EQ(latinWordTrie, nullptr);
  }
};

TEST_F(TrainedLatinTest, EveryPackLoadsForItsLanguage) {
  for (int language = 17; language <= 26; ++language) {
    Card50_SetLang(language);
    ASSERT_EQ(Card50_Initialize(kProgramDir.c_str(), nullptr, nullptr, nullptr, nullptr), 0) << language;
    run.ResetShapeFamilies();
    EXPECT_EQ(latinModelCount, 2) << language;
    EXPECT_EQ(latinLangLoaded[101], 1);
    EXPECT_EQ(latinLangLoaded[language + 85], 1) << language;
    EXPECT_GT(latinModels[1].protoCount, 0) << language;
    // Pack codes are letters above 0x7F.
    for (int i = 0; i < latinModels[1].protoCount; ++i) EXPECT_GE(latinModels[1].protoCodes[i], 0x80);
    Card50_UnInitialize();
  }
  Card50_SetLang(16);
  ASSERT_EQ(Card50_Initialize(kProgramDir.c_str(), nullptr, nullptr, nullptr, nullptr), 0);
  run.ResetShapeFamilies();
  EXPECT_EQ(latinModelCount, 1);
}

TEST_F(TrainedLatinTest, MissingOrForeignPackLoadsNothing) {
  testsupport::TempDir dir;
  const std::string folder = dir.path() + "/";
  for (const char* name : {"TQCardreader.db", "TQCardreader.cls", "tqwestrec.db", "ENWList.db"})
    std::filesystem::copy_file(kProgramDir + name, folder + name);
  Card50_SetLang(19);
  EXPECT_EQ(Card50_Initialize(folder.c_str(), nullptr, nullptr, nullptr, nullptr), kCardNoMemory);
  ExpectNothingLoaded();
  std::filesystem::copy_file(kProgramDir + "tqfrn20.db", folder + "tqgrn20.db");
  EXPECT_EQ(Card50_Initialize(folder.c_str(), nullptr, nullptr, nullptr, nullptr), kCardNoMemory);
  ExpectNothingLoaded();
}

TEST_F(TrainedLatinTest, EnglishWordsAndTheirInflections) {
  ASSERT_EQ(Card50_Initialize(kProgramDir.c_str(), nullptr, nullptr, nullptr, nullptr), 0);
  run.ResetShapeFamilies();
  for (const char* word : {"company", "telephone", "Manager", "colour", "color", "street", "engineering"})
    EXPECT_EQ(Latin_TrieContains(latinWordTrie.get(), word, static_cast<int>(std::strlen(word))), 1) << word;
  for (const char* word : {"xqzt", "teleph", "it's"})
    EXPECT_EQ(Latin_TrieContains(latinWordTrie.get(), word, static_cast<int>(std::strlen(word))), -1) << word;
  // Not listed themselves, known through their stems.
  for (const char* word : {"connectings", "jumpings", "walkings"}) {
    EXPECT_EQ(Latin_TrieContains(latinWordTrie.get(), word, static_cast<int>(std::strlen(word))), -1) << word;
    EXPECT_EQ(Latin_IsKnownWord(word, static_cast<int>(std::strlen(word))), 1) << word;
  }
}

std::vector<std::string> g_rows;
CardStageTable g_saved{};

// Each row of the recognition stage's buffer, a blank after each character
// marked as the last of its word.
int32_t KeepRows(CharBuffer* result, CardField* fields, uint16_t* count, const CardBox* rect, int16_t width,
                 int16_t height, int32_t language) {
  for (int i = 0; result->chars != nullptr && i < result->count; ++i) {
    if (result->chars[i].indexInRow == 0) g_rows.emplace_back();
    g_rows.back() += static_cast<char>(result->codes[2 * i]);
    if ((result->chars[i].flags & kCharSpaceAfter) != 0) g_rows.back() += ' ';
  }
  return g_saved.classifyFields(result, fields, count, rect, width, height, language);
}

std::string Folded(const std::string& s, bool blanks) {
  std::string out;
  for (char c : s)
    if (c != ' ' || blanks) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The closest row read, or the closest two rows joined (the layout splits a
// line at a wide gap), to a drawn line.
size_t Closest(const std::string& want, bool blanks) {
  const std::string w = Folded(want, blanks);
  size_t best = w.size();
  for (size_t i = 0; i < g_rows.size(); ++i) {
    best = std::min(best, testsupport::EditDistance(w, Folded(g_rows[i], blanks)));
    for (size_t j = 0; j < g_rows.size(); ++j)
      if (j != i) best = std::min(best, testsupport::EditDistance(w, Folded(g_rows[i] + g_rows[j], blanks)));
  }
  return best;
}

// The card's lines through the engine's entry with the given word passes:
// the case-folded error rates without blanks and with the word ends as
// blanks, and the rows read.
struct CardReading {
  double cer, withBlanks;
  std::string rows;
};
CardReading ReadEnglishCard(const cv::Mat& card, const std::vector<std::string>& text, const LatinPassStages& stages) {
  const LatinPassStages present = Latin_PassStages();
  Latin_PassStages() = stages;
  g_rows.clear();
  g_saved = Card_Stages();
  Card_Stages().classifyFields = KeepRows;
  std::vector<CardField> fields(kCardMaxFields);
  uint16_t count = 0;
  uint8_t* out = nullptr;
  uint16_t ow = 0, oh = 0;
  int32_t angle = 0;
  float scale = 0;
  const int32_t rc = Card50_RecogniseSingleCardN(fields.data(), &count, &out, &ow, &oh, &angle, &scale, card.data,
                                                 card.cols, card.rows, 1);
  Card_Stages() = g_saved;
  Latin_PassStages() = present;
  if (out != card.data) Card50_FreeImage(out);
  EXPECT_EQ(rc, 0);
  size_t errors = 0, blankErrors = 0, chars = 0;
  for (const std::string& line : text) {
    errors += Closest(line, false);
    blankErrors += Closest(line, true);
    chars += Folded(line, false).size();
  }
  CardReading r{100.0 * static_cast<double>(errors) / static_cast<double>(chars),
                100.0 * static_cast<double>(blankErrors) / static_cast<double>(chars), ""};
  for (const std::string& row : g_rows) r.rows += row + "|";
  return r;
}

TEST_F(TrainedLatinTest, RenderedEnglishCardReadsItsLines) {
  cardtest::CardScene scene;
  const std::vector<std::string> text = {"John Smith", "Sales Manager", "Tel 1-800-FLOWERS", "john.smith@acme.com",
                                         "www.acme-trading.com", "Acme Trading Company"};
  scene.lines = text;
  scene.textPixels = 40;
  cv::Mat card = cardtest::RenderCard(scene);
  Card50_SetLang(16);
  ASSERT_EQ(Card50_Initialize(kProgramDir.c_str(), nullptr, nullptr, nullptr, nullptr), 0);
  run.ResetShapeFamilies();
  const CardReading now = ReadEnglishCard(card, text, Latin_PassStages());
  const CardReading before = ReadEnglishCard(card, text, standin::Stages());
  std::printf("rendered English card: %s  CER %.1f %%, with word ends %.1f %%\n", now.rows.c_str(), now.cer,
              now.withBlanks);
  std::printf("with the stand-in word passes: %s  CER %.1f %%, with word ends %.1f %%\n", before.rows.c_str(),
              before.cer, before.withBlanks);
  // Measured when built: 14.9 % and 14.9 %; with the stand-ins 18.1 % and 27.7 %.
  EXPECT_LT(now.cer, before.cer) << now.rows;
  EXPECT_LT(now.withBlanks, before.withBlanks) << now.rows;
  EXPECT_LT(now.cer, 20.0) << now.rows;
  EXPECT_LT(now.withBlanks, 20.0) << now.rows;
}

const std::vector<std::string> kEnglishCard = {"John Smith",         "Sales Manager",          "Acme Trading Company",
                                               "Tel 0755-2683 1190", "john.smith@example.com", "www.example.com"};

// The lines drawn one under another at x 80, 130 rows apart.
cv::Mat RenderCardLines(const std::vector<std::string>& text, int px, int spacing) {
  cardtest::CardScene scene;
  for (size_t i = 0; i < text.size(); ++i) {
    cardtest::PlacedText t;
    t.text = text[i];
    t.x = 80;
    t.y = 140 + 130 * static_cast<int>(i);
    t.pixels = px;
    t.letterSpacing = spacing;
    scene.items.push_back(t);
  }
  return cardtest::RenderCard(scene);
}

// The card through the engine's entry; its field count.
uint16_t RecogniseCard(const cv::Mat& card, std::vector<CardField>& fields) {
  uint16_t count = 0, ow = 0, oh = 0;
  uint8_t* out = nullptr;
  int32_t angle = 0;
  float scale = 0;
  EXPECT_EQ(Card50_RecogniseSingleCardN(fields.data(), &count, &out, &ow, &oh, &angle, &scale, card.data, card.cols,
                                        card.rows, 1),
            0);
  if (out != card.data) Card50_FreeImage(out);
  return count;
}

// The records' text of a card read through the engine's entry with the
// given final word pass, as rows for Closest: UTF-16 little-endian, codes
// above 0x7F as '?'.
size_t RecordErrors(const cv::Mat& card, const std::vector<std::string>& text,
                    void (*finalPass)(LatinRunContext&, LatinLineResult*, LatinTextBlocks*, const uint8_t*, int)) {
  const LatinPassStages present = Latin_PassStages();
  Latin_PassStages() = Latin_DefaultPassStages();
  Latin_PassStages().finalWordPass = finalPass;
  std::vector<CardField> fields(kCardMaxFields);
  const uint16_t count = RecogniseCard(card, fields);
  Latin_PassStages() = present;
  g_rows.clear();
  for (int i = 0; i < count; ++i) {
    std::string row;
    for (size_t k = 0; k + 1 < sizeof fields[i].text; k += 2) {
      const unsigned u = fields[i].text[k] | (fields[i].text[k + 1] << 8);
      if (u == 0) break;
      row += u < 0x80 ? static_cast<char>(u) : '?';
    }
    g_rows.push_back(row);
  }
  size_t errors = 0;
  for (const std::string& line : text) errors += Closest(line, false);
  return errors;
}

// A rendered English card at 36 px, plainly set and tightly set, through the
// engine's entry with the final word pass and with its stand-in (the shapes
// put back): the records' characters, case folded without blanks, against
// the drawn lines (each against its closest record or two records joined).
// Measured (errors of 92, final pass / stand-in): spacing 0 4 / 4, -1 4 / 4,
// -2 6 / 6 (before the classifier's distance scale was mended 9 / 9, 9 / 9,
// 11 / 11; 13 / 11 at -2 while every changed re-cut reading was kept:
// "example" read "exarnple" twice). The pass does not read the records
// nearer; what holds is that it reads them no farther. What is left is out
// of its reach: the phone record keeps the digits without "Tel" and the
// dash, and at -2 the 'm' of "www.example.com" reads the "rn" class at 19
// without a doubt mark, so that word is not re-cut.
TEST_F(TrainedLatinTest, RenderedEnglishCardRecordsWithTheFinalPass) {
  const std::vector<std::string>& text = kEnglishCard;
  Card50_SetLang(16);
  ASSERT_EQ(Card50_Initialize(kProgramDir.c_str(), nullptr, nullptr, nullptr, nullptr), 0);
  run.ResetShapeFamilies();
  const auto standIn = [](LatinRunContext& run, LatinLineResult*, LatinTextBlocks*, const uint8_t*, int) {
    Latin_SetOwnShapes(run);
  };
  size_t chars = 0;
  for (const std::string& line : text) chars += Folded(line, false).size();
  for (int spacing : {0, -1, -2}) {
    const cv::Mat card = RenderCardLines(text, 36, spacing);
    const size_t on = RecordErrors(card, text, Latin_FinalWordPass);
    std::string rows;
    for (const std::string& row : g_rows) rows += row + "|";
    const size_t off = RecordErrors(card, text, standIn);
    std::printf("English card, spacing %d: %zu of %zu characters wrong with the final pass, %zu without; %s\n",
                spacing, on, chars, off, rows.c_str());
    EXPECT_LE(on, off) << "spacing " << spacing << ": " << rows;
  }
}

// The card's characters (case folded, no blanks) against its lines read with
// the engine's entry: the errors of the closest rows.
size_t ReadCard(const cv::Mat& card, const std::vector<std::string>& text) {
  g_rows.clear();
  g_saved = Card_Stages();
  Card_Stages().classifyFields = KeepRows;
  std::vector<CardField> fields(kCardMaxFields);
  RecogniseCard(card, fields);
  Card_Stages() = g_saved;
  size_t errors = 0;
  for (const std::string& line : text) errors += Closest(line, false);
  return errors;
}

// Tightly spaced cards through the engine's entry, with the full word
// passes and with the former stand-ins. Measured: no character error with
// either.
TEST_F(TrainedLatinTest, TightlySpacedCardAgainstTheStandIns) {
  const std::vector<std::string>& text = kEnglishCard;
  Card50_SetLang(16);
  ASSERT_EQ(Card50_Initialize(kProgramDir.c_str(), nullptr, nullptr, nullptr, nullptr), 0);
  run.ResetShapeFamilies();
  size_t full = 0, standIns = 0;
  for (int px : {32, 40})
    for (int spacing : {-1, -2}) {
      const cv::Mat card = RenderCardLines(text, px, spacing);
      full += ReadCard(card, text);
      latinbaseline::Install();
      standIns += ReadCard(card, text);
      Latin_PassStages() = Latin_DefaultPassStages();
    }
  std::printf("tightly spaced cards: %zu character errors (stand-ins %zu)\n", full, standIns);
  EXPECT_LE(full, standIns);
  EXPECT_LE(full, 6u);
}

}  // namespace
