#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>

#include "Training.h"

namespace {

const char* const kLibertine = "/usr/share/fonts/opentype/linux-libertine/LinLibertine_R.otf";
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<LatinClass> Digits() {
  std::vector<LatinClass> digits;
  for (const LatinClass& c : EnglishClasses())
    if (c.code >= '0' && c.code <= '9') digits.push_back(c);
  return digits;
}

// Libertine names its old-style figures ("one.oldstyle"): each digit but the
// zero (an 'o' there) gets a second form; DejaVu, which has none, only its own.
TEST(RenderSamples, DrawsOldStyleFiguresByGlyphName) {
  RenderPlan plan;
  plan.sizes = {24};
  plan.thresholds = {128};
  plan.degrade = false;
  const std::vector<LatinClass> digits = Digits();
  std::vector<LatinSample> samples;
  std::string error;
  ASSERT_TRUE(RenderSamples({{kLibertine, false}, {kDejaVu, false}}, digits, plan, &samples, error)) << error;
  int forms[2][10] = {};  // by face and digit: forms drawn
  for (const LatinSample& s : samples) {
    int& n = forms[s.face][s.cls];
    n = std::max(n, s.form + 1);
  }
  for (int d = 0; d < 10; ++d) {
    EXPECT_EQ(forms[0][d], d == 0 ? 1 : 2) << "Libertine " << d;
    EXPECT_EQ(forms[1][d], 1) << "DejaVu " << d;
  }
}

// The model does not depend on the thread count.
TEST(BuildModel, IsTheSameOnOneThreadAndOnMany) {
  const std::vector<LatinClass> classes = EnglishClasses();
  RenderPlan plan = TrainingPlan();
  plan.sizes = {16, 30};
  std::vector<LatinSample> samples;
  std::string error;
  ASSERT_TRUE(RenderSamples({{kLibertine, false}, {kDejaVu, false}}, classes, plan, &samples, error)) << error;
  auto build = [&](const char* threads) {
    setenv("VELLOX_MODEL_THREADS", threads, 1);
    const auto bytes = SerialiseLatinModel(BuildModel("t.db", classes, samples, 200));
    unsetenv("VELLOX_MODEL_THREADS");
    return bytes;
  };
  const auto one = build("1");
  EXPECT_FALSE(one.empty());
  EXPECT_EQ(build("4"), one);
  EXPECT_EQ(build("4"), one);
}

}  // namespace
