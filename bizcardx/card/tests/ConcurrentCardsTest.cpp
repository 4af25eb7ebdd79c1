// A card read through the export keeps its run's own state: different cards
// read on two threads at once give each card the result it gives alone, and
// a language set while a card is read applies from the next card.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bizcardx/Card50.h"
#include "testsupport/CardRenderer.h"

namespace {

const std::string kModelDir = BIZCARDX_MODEL_DIR;

// Everything the export hands back, byte for byte.
struct CardOutput {
  int32_t rc = 0;
  uint16_t count = 0;
  int32_t angle = 0;
  float scale = 0;
  uint16_t width = 0, height = 0;
  std::vector<uint8_t> fields;
  std::vector<uint8_t> image;

  bool operator==(const CardOutput&) const = default;
};

CardOutput ReadCard(const cv::Mat& grey) {
  std::vector<CardField> fields(kCardMaxFields);
  CardOutput r;
  uint8_t* out = nullptr;
  r.rc = Card50_RecogniseSingleCardN(fields.data(), &r.count, &out, &r.width, &r.height, &r.angle,
                                     &r.scale, grey.data, grey.cols, grey.rows, 1);
  r.fields.resize(sizeof(CardField) * fields.size());
  std::memcpy(r.fields.data(), fields.data(), r.fields.size());
  if (out != nullptr) {
    r.image.assign(out, out + static_cast<size_t>(r.width) * r.height);
    if (out != grey.data) Card50_FreeImage(out);
  }
  return r;
}

struct Case {
  int32_t language;
  bool firstChinese, secondChinese;
};

class ConcurrentCards : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    ASSERT_EQ(Card50_Initialize(kModelDir.c_str(), nullptr, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(Card50_SetLang(GetParam().language), 0);
  }
  void TearDown() override { Card50_UnInitialize(); }
};

TEST_P(ConcurrentCards, EachThreadGetsItsCardsOwnResult) {
  const auto& layouts = cardtest::CardLayouts();
  const cv::Mat cards[2] = {cardtest::MakeLayoutCard(layouts[0], GetParam().firstChinese, 11).image,
                            cardtest::MakeLayoutCard(layouts[6], GetParam().secondChinese, 12).image};
  const CardOutput alone[2] = {ReadCard(cards[0]), ReadCard(cards[1])};
  for (const CardOutput& r : alone) {
    ASSERT_EQ(r.rc, 0);
    ASSERT_GT(r.count, 0);
  }
  ASSERT_NE(alone[0], alone[1]);

  constexpr int kRounds = 6;
  std::vector<CardOutput> seen[2];
  std::thread threads[2];
  for (int t = 0; t < 2; ++t)
    threads[t] = std::thread([&, t] {
      for (int i = 0; i < kRounds; ++i) seen[t].push_back(ReadCard(cards[t]));
    });
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < 2; ++t)
    for (int i = 0; i < kRounds; ++i) EXPECT_TRUE(seen[t][i] == alone[t]) << "thread " << t << " round " << i;
}

// The Chinese languages read Chinese and mixed cards through line
// recognition and its Latin rereading; English reads through the Latin
// recogniser alone.
INSTANTIATE_TEST_SUITE_P(Languages, ConcurrentCards,
                         ::testing::Values(Case{0, true, false}, Case{16, false, false}));

TEST(RunSettings, LanguageSetDuringARunAppliesFromTheNextCard) {
  ASSERT_EQ(Card50_Initialize(kModelDir.c_str(), nullptr, nullptr, nullptr, nullptr), 0);
  const cv::Mat card = cardtest::MakeLayoutCard(cardtest::CardLayouts()[6], true, 12).image;
  ASSERT_EQ(Card50_SetLang(16), 0);
  const CardOutput latin = ReadCard(card);
  ASSERT_EQ(Card50_SetLang(0), 0);
  const CardOutput chinese = ReadCard(card);
  ASSERT_NE(latin, chinese);

  // The first progress report comes from inside the run.
  ASSERT_EQ(Card50_UnInitialize(), 0);
  ASSERT_EQ(Card50_Initialize(kModelDir.c_str(), nullptr, [](int32_t percent) {
              if (percent == 0) Card50_SetLang(16);
            }, nullptr, nullptr), 0);
  EXPECT_TRUE(ReadCard(card) == chinese);
  EXPECT_TRUE(ReadCard(card) == latin);
  Card50_UnInitialize();
}

}  // namespace
