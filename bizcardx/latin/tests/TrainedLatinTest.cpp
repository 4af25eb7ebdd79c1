// The Latin models and the English word list the build made, loaded through
// the engine's exports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "EditDistance.h"
#include "card/Card50.h"
#include "card/Stages.h"
#include "testsupport/CardRenderer.h"
#include "latin/Dictionaries.h"
#include "latin/KnownWord.h"
#include "latin/WordTrie.h"
#include "testsupport/TempDir.h"

namespace {

const std::string kProgramDir = BIZCARDX_PROGRAM_DIR;

class TrainedLatinTest : public ::testing::Test {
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
  for (const char* word : {"company", "telephone", "Manager", "colour", "color", "street", "engineering"})
    EXPECT_EQ(Latin_TrieContains(latinWordTrie, word, static_cast<int>(std::strlen(word))), 1) << word;
  for (const char* word : {"xqzt", "teleph", "it's"})
    EXPECT_EQ(Latin_TrieContains(latinWordTrie, word, static_cast<int>(std::strlen(word))), -1) << word;
  // Not listed themselves, known through their stems.
  for (const char* word : {"connectings", "jumpings", "walkings"}) {
    EXPECT_EQ(Latin_TrieContains(latinWordTrie, word, static_cast<int>(std::strlen(word))), -1) << word;
    EXPECT_EQ(Latin_IsKnownWord(word, static_cast<int>(std::strlen(word))), 1) << word;
  }
}

std::vector<std::string> g_rows;
CardStageTable g_saved{};

int32_t KeepRows(CharBuffer* result, CardField* fields, uint16_t* count, const CardBox* rect, int16_t width,
                 int16_t height) {
  for (int i = 0; result->chars != nullptr && i < result->count; ++i) {
    if (result->chars[i].indexInRow == 0) g_rows.emplace_back();
    g_rows.back() += static_cast<char>(result->codes[2 * i]);
  }
  return g_saved.classifyFields(result, fields, count, rect, width, height);
}

TEST_F(TrainedLatinTest, RenderedEnglishCardReadsItsLines) {
  cardtest::CardScene scene;
  // Letter-spaced: each letter is one column piece for the stand-in reader.
  const std::vector<std::string> text = {"JOHN SMITH", "Sales Manager", "Tel 555 0100"};
  scene.lines.clear();
  for (const std::string& line : text) {
    std::string spaced;
    for (char c : line) spaced += std::string(1, c) + (c == ' ' ? "  " : " ");
    scene.lines.push_back(spaced);
  }
  cv::Mat card = cardtest::RenderCard(scene);
  Card50_SetLang(16);
  ASSERT_EQ(Card50_Initialize(kProgramDir.c_str(), nullptr, nullptr, nullptr, nullptr), 0);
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
  if (out != card.data) Card50_FreeImage(out);
  EXPECT_EQ(rc, 0);
  // Each expected line against the closest row read, or the closest two rows
  // joined (the layout splits a line at a wide gap), spaces left out.
  size_t errors = 0, chars = 0;
  for (const std::string& line : text) {
    std::string want = line;
    want.erase(std::remove(want.begin(), want.end(), ' '), want.end());
    size_t best = want.size();
    for (size_t i = 0; i < g_rows.size(); ++i) {
      best = std::min(best, latintest::EditDistance(want, g_rows[i]));
      for (size_t j = 0; j < g_rows.size(); ++j)
        if (j != i) best = std::min(best, latintest::EditDistance(want, g_rows[i] + g_rows[j]));
    }
    errors += best;
    chars += want.size();
  }
  std::string all;
  for (const std::string& row : g_rows) all += row + "|";
  const double cer = 100.0 * static_cast<double>(errors) / static_cast<double>(chars);
  std::printf("rendered English card: %s  CER %.1f %%\n", all.c_str(), cer);
  EXPECT_LT(cer, 35.0) << all;
}

}  // namespace
