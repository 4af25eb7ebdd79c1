// The model the build trained: held-out glyphs, initialisation checks on a
// damaged copy, and a rendered card read through the card export.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "GlyphRender.h"
#include "card/Card50.h"
#include "card/ModelFile.h"
#include "card/Stages.h"
#include "linerec/chinese/ClassTables.h"
#include "linerec/chinese/Classifier.h"
#include "linerec/chinese/GlyphFeature.h"
#include "testsupport/CardRenderer.h"
#include "testsupport/TempDir.h"
#include "win/codepage.h"

namespace {

const std::string kModelDir = BIZCARDX_MODEL_DIR;

class TrainedModel : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Card50_Initialize(kModelDir.c_str(), nullptr, nullptr, nullptr, nullptr), 0);
  }
  void TearDown() override { Card50_UnInitialize(); }
};

// Top-1 of every seventh class of a range drawn in a font the builder did
// not train on, at a size it did not train at.
TEST_F(TrainedModel, HeldOutGlyphsReadBack) {
  GlyphRenderer r;
  ASSERT_TRUE(r.AddFont({"/usr/share/fonts/opentype/noto/NotoSerifCJK-Bold.ttc", "CJK SC"}));
  int tried = 0, right = 0;
  for (int cls = 0; cls < kLevelTwoFirstClass; cls += 7) {
    BitGlyph g;
    uint8_t glyph[64 * 64];
    const char32_t ch = ClassCharacter(cls);
    if (ch == 0 || !r.Render(0, ch, 32, 128, &g) || !GlyphOf(g, glyph)) continue;
    GlyphFeature f{};
    Card_GlyphFeature(glyph, &f);
    CandidateSet cs{};
    Card_ClassifyGlyph(f, &cs);
    ++tried;
    right += ClassCodeTable[cs.codes[0]] == ClassCodeTable[cls];
  }
  ASSERT_GT(tried, 500);
  EXPECT_GT(right, tried * 8 / 10) << right << " of " << tried;
}

std::vector<std::string> g_rows;
CardStageTable g_saved;

int32_t KeepRows(CharBuffer* result, CardField* fields, uint16_t* count, const CardBox* rect,
                 int16_t width, int16_t height) {
  for (int i = 0; result->chars != nullptr && i < result->count; ++i) {
    if (result->chars[i].indexInRow == 0) g_rows.emplace_back();
    const char b[2] = {static_cast<char>(result->codes[2 * i]),
                       static_cast<char>(result->codes[2 * i + 1])};
    g_rows.back() += win::FromUtf16(win::ToUtf16(std::string_view(b, b[1] ? 2 : 1), 936), CP_UTF8);
  }
  return g_saved.classifyFields(result, fields, count, rect, width, height);
}

TEST_F(TrainedModel, RenderedCardReadsItsLines) {
  cardtest::CardScene scene;
  // Spaced so that each character is one column piece (left-right
  // characters such as 限 need the segmentation search).
  scene.lines = {"电 话", "传 真", "中 国 电 子 集 团"};
  cv::Mat card = cardtest::RenderCard(scene);
  g_rows.clear();
  g_saved = Card_Stages();
  Card_Stages().classifyFields = KeepRows;
  std::vector<CardField> fields(kCardMaxFields);
  uint16_t count = 0;
  uint8_t* out = nullptr;
  uint16_t ow = 0, oh = 0;
  int32_t angle = 0;
  float scale = 0;
  const int32_t rc = Card50_RecogniseSingleCardN(fields.data(), &count, &out, &ow, &oh, &angle,
                                                 &scale, card.data, card.cols, card.rows, 1);
  Card_Stages() = g_saved;
  if (out != card.data) Card50_FreeImage(out);
  EXPECT_EQ(rc, 0);
  std::string all;
  for (const std::string& row : g_rows) all += row + "|";
  EXPECT_NE(all.find("电话"), std::string::npos) << all;
  EXPECT_NE(all.find("传真"), std::string::npos) << all;
  EXPECT_NE(all.find("中国电子集团"), std::string::npos) << all;
}

TEST(TrainedModelFile, DamagedCopiesAreRefusedWithNothingBound) {
  std::ifstream in(kModelDir + kCardModelFileName, std::ios::binary);
  const std::vector<char> model((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(model.size(), kFieldModelOffset);
  testsupport::TempDir dir;
  const std::string folder = dir.path() + "/";
  auto write = [&](const std::string& name, const std::vector<char>& bytes) {
    std::ofstream out(folder + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  };
  write(kCardModelFileName, model);
  // No cluster table.
  EXPECT_EQ(Card50_Initialize(folder.c_str(), nullptr, nullptr, nullptr, nullptr), kCardNoMemory);
  EXPECT_EQ(Card_ModelSections[0], nullptr);
  for (const char* name : {"TQCardreader.cls", "tqwestrec.db", "ENWList.db"})
    std::filesystem::copy_file(kModelDir + name, folder + name);
  EXPECT_EQ(Card50_Initialize(folder.c_str(), nullptr, nullptr, nullptr, nullptr), 0);
  Card50_UnInitialize();
  // A prototype's class code of 9750.
  std::vector<char> bad = model;
  bad[10] = static_cast<char>(9750 & 0xFF);
  bad[11] = static_cast<char>(9750 >> 8);
  write(kCardModelFileName, bad);
  EXPECT_EQ(Card50_Initialize(folder.c_str(), nullptr, nullptr, nullptr, nullptr), kCardNoMemory);
  EXPECT_EQ(Card_ModelSections[0], nullptr);
  Card50_UnInitialize();
}

}  // namespace
