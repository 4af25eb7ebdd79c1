// A test that loads a tiny English model and a given word list into the
// recogniser's dictionaries for the length of each test, and the letter
// classes the word passes read.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "LatinFixtures.h"
#include "latin/Dictionaries.h"
#include "latin/LetterClasses.h"
#include "latin/PassState.h"
#include "testsupport/TempDir.h"

namespace latintest {

class EnglishWordsFixture : public ::testing::Test {
 protected:
  explicit EnglishWordsFixture(std::vector<std::string> words = {"the", "cat"}) : words_(std::move(words)) {}
  void SetUp() override {
    WriteModel(dir_ / "tqwestrec.db", TinyModel("tqwestrec.db", "aeo"));
    WriteWords(dir_ / "ENWList.db", words_);
    LatinLangDesc d{};
    const std::string folder = dir_.path() + "/";
    ASSERT_EQ(Card_LoadLatinDictionaries(folder.c_str(), d), 0);
    Latin_SetupLetterClasses();
    run.ResetShapeFamilies();
  }
  void TearDown() override { Card_FreeLatinDictionaries(); }
  testsupport::TempDir dir_;
  LatinRunContext run;

 private:
  std::vector<std::string> words_;
};

}  // namespace latintest
