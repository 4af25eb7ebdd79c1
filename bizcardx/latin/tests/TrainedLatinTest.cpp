// The Latin models and the English word list the build made, loaded through
// the engine's exports.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "card/Card50.h"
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

}  // namespace
