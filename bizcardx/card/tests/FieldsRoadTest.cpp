// Rendered cards through the card export with the trained model: the
// records the field stage writes for lines the recogniser reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "card/Card50.h"
#include "testsupport/CardRenderer.h"
#include "win/codepage.h"

namespace {

const std::string kModelDir = BIZCARDX_MODEL_DIR;

struct Record {
  int type;
  std::string text;  // UTF-8
};

// Returns one record for each of the first count entries the recogniser filled in. The buffer is
// sized to kCardMaxFields up front, and the call reports how many entries it used. The result is
// checked with EXPECT because ASSERT macros need a function returning void.
std::vector<Record> ReadCard(const cardtest::CardScene& scene) {
  cv::Mat img = cardtest::RenderCard(scene);
  std::vector<CardField> fields(kCardMaxFields);
  uint16_t count = 0;
  uint8_t* out = nullptr;
  uint16_t ow = 0, oh = 0;
  int32_t angle = 0;
  float scale = 0;
  EXPECT_EQ(Card50_RecogniseSingleCardN(fields.data(), &count, &out, &ow, &oh, &angle, &scale,
                                        img.data, img.cols, img.rows, 1),
            0);
  Card50_FreeImage(out);
  std::vector<Record> records;
  for (int i = 0; i < count; ++i) {
    // The text bytes are read as UTF-16 up to the first zero unit, so the string ends there and
    // not at the end of the field.
    const std::u16string text(reinterpret_cast<const char16_t*>(fields[static_cast<size_t>(i)].text));
    records.push_back({fields[static_cast<size_t>(i)].type, win::FromUtf16(text, CP_UTF8)});
  }
  return records;
}

class FieldsRoad : public ::testing::Test {
 protected:
  // A failed ASSERT here makes gtest skip the test body, so no card is read without a model.
  // TearDown still runs.
  void SetUp() override {
    ASSERT_EQ(Card50_Initialize(kModelDir.c_str(), nullptr, nullptr, nullptr, nullptr), 0);
  }
  void TearDown() override { Card50_UnInitialize(); }
};

TEST_F(FieldsRoad, RenderedCardGivesTypedRecords) {
  for (bool chinese : {false, true}) {
    cardtest::CardScene scene;
    if (chinese)
      scene.lines = {"\xe5\xbc\xa0\xe4\xbc\x9f", "\xe9\x94\x80\xe5\x94\xae\xe7\xbb\x8f\xe7\x90\x86",
                     "13900001111", "\xe5\x8c\x97\xe4\xba\xac\xe5\xb8\x82\xe6\x9c\x9d\xe9\x98\xb3\xe5\x8c\xba"};
    else
      scene.lines = {"Jane Doe", "Sales Manager", "55501002200", "Example Trading Ltd"};
    scene.lines.push_back("~~~~~~~~~~~~");
    const std::vector<Record> records = ReadCard(scene);
    // An empty list would pass the tilde and order checks below without testing anything.
    ASSERT_FALSE(records.empty());
    for (const Record& r : records) EXPECT_EQ(r.text.find("~~"), std::string::npos) << r.text;
    // The strict comparison lets several records share a type; only a falling type number fails.
    EXPECT_TRUE(std::is_sorted(records.begin(), records.end(),
                               [](const Record& a, const Record& b) { return a.type < b.type; }));
    const auto number = std::find_if(records.begin(), records.end(), [](const Record& r) { return r.type == 15; });
    // Stops before the iterator is dereferenced when no record has type 15.
    ASSERT_NE(number, records.end());
    EXPECT_EQ(number->text, chinese ? "13900001111" : "55501002200");
  }
}

}  // namespace
