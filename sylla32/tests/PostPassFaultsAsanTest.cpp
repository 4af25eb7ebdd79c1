// The re-segmentation at the ends of its arrays and on failing allocations:
// a "D" cut refused at 128 atoms, a run of 129 left before anything is
// filled, new characters allocated before the list changes, and a span's
// count bounded by the codes written.
#include <gtest/gtest.h>

#include <vector>

#include "HeapResult.h"
#include "RingTestSupport.h"
#include "ScriptedGlyphk.h"
#include "recog/PostPass.h"
#include "recog/ResultNodes.h"

using namespace sylla32_test;

namespace {

constexpr uint16_t kGa = 0xA1B0;

// A box 30 wide reads as "D" at 200 (cut), anything else as 가 at 60.
int CutWide(int, int w, int, int, GlyphCandidates* out) {
  return w == 30 ? ScriptedGlyphk::One(out, 7251, 200) : ScriptedGlyphk::One(out, 0, 60);
}

std::vector<CharSpec> Wide(int n, int doubt = 1500) {
  std::vector<CharSpec> v;
  for (int i = 0, x = 100; i < n; ++i, x += 34) v.push_back({kGa, x, x + 29, doubt});
  return v;
}

class PostPassFaults : public ::testing::Test {
 protected:
  void Run(HeapResult& r) {
    sylla32::PostProcessResult(r.region, page_.data(), page_.width, page_.height, ctx_.get());
  }
  void TearDown() override { sylla32::SetResultNodeAllocationLimit(-1); }
  BlankPage page_;
  std::unique_ptr<sylla32::WorkContext> ctx_ = NewContext();
};

TEST_F(PostPassFaults, DCutAddsAnAtomBelowCapacity) {
  ScriptedGlyphk glyphk(CutWide);
  HeapResult r({{kGa, 60, 79}, {kGa, 84, 113, 1500}, {kGa, 118, 137}});
  Run(r);
  const auto c = r.Chars();
  ASSERT_EQ(c.size(), 4u);
  EXPECT_TRUE(r.CountHolds());
  EXPECT_EQ(c[1]->left, 84);
  EXPECT_EQ(c[2]->right, 113);
  EXPECT_EQ(c[2]->left, c[1]->right + 1);
}

TEST_F(PostPassFaults, NoMemoryLeavesTheRunAsItWas) {
  ScriptedGlyphk glyphk(CutWide);
  HeapResult r({{kGa, 60, 79}, {kGa, 84, 113, 1500}, {kGa, 118, 137}});
  sylla32::SetResultNodeAllocationLimit(0);
  Run(r);
  const auto c = r.Chars();
  ASSERT_EQ(c.size(), 3u);
  EXPECT_TRUE(r.CountHolds());
  EXPECT_EQ(c[1]->right, 113);
}

TEST_F(PostPassFaults, NoCutAtCapacity) {
  ScriptedGlyphk glyphk(CutWide);
  HeapResult r(Wide(128));
  Run(r);
  EXPECT_EQ(r.Chars().size(), 128u);
  EXPECT_TRUE(r.CountHolds());
  EXPECT_EQ(r.Chars()[0]->codes[0], 'D');
}

TEST_F(PostPassFaults, RunOverCapacityIsLeftUnread) {
  ScriptedGlyphk glyphk(CutWide);
  HeapResult r(Wide(129));
  Run(r);
  EXPECT_TRUE(glyphk.calls.empty());
  ASSERT_EQ(r.Chars().size(), 129u);
  EXPECT_EQ(r.Chars()[5]->distance, 1500);
}

TEST_F(PostPassFaults, CountBoundedByTheCodesWritten) {
  // Jamo classes are skipped when written: one code remains.
  ScriptedGlyphk glyphk([](int, int, int, int, GlyphCandidates* out) {
    const uint16_t codes[5] = {0, 7430, 7431, 7432, 7433};
    for (int k = 0; k < 5; ++k) {
      out->code[k] = codes[k];
      out->dist[k] = static_cast<uint16_t>(60 + k);
    }
    return 5;
  });
  HeapResult r({{kGa, 60, 79}, {kGa, 84, 103, 1500}, {kGa, 108, 127}});
  Run(r);
  const auto c = r.Chars();
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[1]->candidateCount, 1);
  EXPECT_EQ(c[1]->codes[1], 0);
}

}  // namespace
