// Field contexts from UTF-8 lines (a space is a word gap) and keyword
// models the tests write, for the scoring chain's tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FieldFixture.h"
#include "KeywordModel.h"
#include "card/FieldModel.h"
#include "card/fields/Scoring.h"
#include "win/codepage.h"
#include "win/strings.h"

namespace cardtest {

inline std::string Gbk(const std::string& utf8) { return win::FromUtf16(win::Utf8ToUtf16(utf8), 936); }

// A field model built from the three keyword lists, loaded as the engine's
// model while it lives (the model is read in place).
class TestModel {
 public:
  TestModel(const std::string& fuzzy, const std::string& label, const std::string& exact) {
    std::vector<KeywordLine> tables[4];
    std::string error;
    EXPECT_TRUE(ParseKeywordList(fuzzy, tables[0], error)) << error;
    EXPECT_TRUE(ParseKeywordList(label, tables[1], error)) << error;
    EXPECT_TRUE(ParseKeywordList(exact, tables[2], error)) << error;
    EXPECT_TRUE(BuildFieldModelSection(tables, section_, error)) << error;
    Load();
  }
  explicit TestModel(std::vector<uint8_t> section) : section_(std::move(section)) { Load(); }
  ~TestModel() { Card_FreeFieldModel(); }
  TestModel(const TestModel&) = delete;
  TestModel& operator=(const TestModel&) = delete;
  const KeywordTable* Table(int t) const { return &Card_FieldModel->tables[t]; }
  std::vector<uint8_t>& Section() { return section_; }

 private:
  void Load() { EXPECT_EQ(Card_LoadFieldModel(section_.data(), section_.size()), 0); }
  std::vector<uint8_t> section_;
};

struct TextLine {
  std::string utf8;
  int16_t top = 100, left = 100, charWidth = 20, height = 30;
};

// A built context: each line's characters in a row, word ends flagged.
struct ScoredCard {
  std::unique_ptr<BuiltContext> built;
  explicit ScoredCard(const std::vector<TextLine>& lines) {
    std::vector<ScriptedLine> scripted;
    std::vector<std::vector<bool>> ends;
    for (const TextLine& t : lines) {
      const std::string gbk = Gbk(t.utf8);
      std::string chars;
      std::vector<bool> end;
      for (size_t i = 0; i < gbk.size(); ++i) {
        if (gbk[i] == ' ') {
          if (!end.empty()) end.back() = true;
          continue;
        }
        chars += gbk[i];
        if (static_cast<uint8_t>(gbk[i]) >= 0x80) chars += gbk[++i];
        end.push_back(false);
      }
      scripted.push_back({chars, t.top, t.left, t.charWidth, t.height});
      ends.push_back(end);
    }
    built = std::make_unique<BuiltContext>(scripted);
    int k = 0;
    for (const auto& end : ends)
      for (bool e : end) built->result[k++].flags = e ? kCharSpaceAfter : 0;
    built->Build();
    EXPECT_EQ(built->code, 0);
  }
  FieldContext* ctx() { return built->ctx.get(); }
  FieldLine& Line(int k) { return built->Line(k); }
  // Scores cleared, neighbours found: the state the keyword steps start in.
  void Prepare() {
    ASSERT_EQ(Field_InitScores(ctx()), 0);
    ASSERT_EQ(Field_FindNeighbours(ctx()), 0);
  }
};

}  // namespace cardtest
