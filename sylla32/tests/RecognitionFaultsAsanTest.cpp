// The recognition walk on input it must not trust, under AddressSanitizer
// and its leak check: boxes outside the page, page sizes beyond the records,
// failing node allocations, long folders and lines, codes outside the model.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "ScriptedGlyphk.h"
#include "SegmentationBuilder.h"
#include "recog/ClassCodes.h"
#include "recog/ResultNodes.h"
#include "sylla32/sylla32.h"

namespace {

using sylla32_test::Page;
using sylla32_test::ScriptedGlyphk;
using sylla32_test::SegmentationBuilder;

struct ResultDeleter {
  void operator()(_regioninfo* r) const { TQ_SYLLA32_FreeInfo(r); }
};
using Result = std::unique_ptr<_regioninfo, ResultDeleter>;

Result Recognise(Page& page, SegmentationBuilder& seg, LineProgressProc progress = nullptr,
                 const char* folder = "") {
  std::string f = folder;
  return Result(TQ_SYLLA32_RecogIdx(page.data(), page.width, page.height, seg.head(), 0, f.data(), nullptr,
                                    progress, nullptr));
}

std::vector<const ResultChar*> Chars(const _regioninfo* r) {
  std::vector<const ResultChar*> out;
  for (; r != nullptr; r = r->next)
    for (const ResultLine* l = r->first; l != nullptr; l = l->next)
      for (const ResultChar* c = l->first; c != nullptr; c = c->next) out.push_back(c);
  return out;
}

TEST(RecognitionFaults, BoxesAreClippedToThePage) {
  ScriptedGlyphk glyphk;
  Page page(64, 40);
  page.Fill(0, 0, 63, 39);
  SegmentationBuilder seg;
  // Boxes past every edge, one wholly outside, one reversed.
  seg.AddLine({{-20, -5, 10, 30}, {40, 10, 90, 60}, {200, 10, 220, 30}, {30, 30, 20, 10}}, {-50, -50, 500, 500});
  seg.AddLine({{5, 5, 20, 20}}, {30, 30, 10, 10});  // reversed line box: skipped
  Result out = Recognise(page, seg);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->lineCount, 1);
  const auto chars = Chars(out.get());
  ASSERT_EQ(chars.size(), 2u);
  EXPECT_EQ(chars[0]->left, 0);
  EXPECT_EQ(chars[0]->top, 0);
  EXPECT_EQ(chars[1]->right, 63);
  EXPECT_EQ(chars[1]->bottom, 39);
  for (const auto& call : glyphk.calls) {
    EXPECT_LE(call.w, 64);
    EXPECT_LE(call.h, 40);
  }
}

// Line and character boxes of extreme sides, on the dictionary road and
// without it: clipped to the page before any arithmetic (the sanitizer
// would stop on an overflow), the result's boxes inside the page.
TEST(RecognitionFaults, ExtremeBoxesAreClippedBeforeAnyArithmetic) {
  // Every piece doubtful, so that the dictionary road cuts its lines again.
  ScriptedGlyphk glyphk([](int, int, int, int, GlyphCandidates* out) { return ScriptedGlyphk::One(out, 0, 2000); });
  Page page(64, 40);
  page.Fill(0, 0, 63, 39);
  constexpr int kMin = INT_MIN, kMax = INT_MAX;
  SegmentationBuilder seg;
  seg.AddLine({{0, 0, kMax, kMax}, {10, 5, 30, 35}, {34, 5, 50, 35}}, {0, 0, kMax, kMax});
  seg.AddLine({{kMin, kMin, kMax, kMax}, {2, 2, 20, 30}}, {kMin, kMin, kMax, kMax});
  seg.AddLine({{kMax - 1, 0, kMax, 10}, {5, 5, 20, 20}, {22, 5, 40, 20}}, {0, kMin, kMax, 39});
  for (bool dictionary : {true, false}) {
    SCOPED_TRACE(dictionary);
    std::string folder;
    Result out(dictionary ? TQ_SYLLA32_RecogIdx(page.data(), page.width, page.height, seg.head(), 0, folder.data(),
                                                nullptr, nullptr, nullptr)
                          : TQ_SYLLA32_RecogIdx_NODYNAMIC(page.data(), page.width, page.height, seg.head(), 0,
                                                          folder.data(), nullptr, nullptr, nullptr));
    ASSERT_NE(out, nullptr);
    for (const _regioninfo* r = out.get(); r != nullptr; r = r->next)
      for (const ResultLine* l = r->first; l != nullptr; l = l->next) {
        EXPECT_GE(l->left, 0);
        EXPECT_LE(l->right, 63);
        EXPECT_GE(l->top, 0);
        EXPECT_LE(l->bottom, 39);
      }
    for (const ResultChar* c : Chars(out.get())) {
      EXPECT_GE(c->left, 0);
      EXPECT_LE(c->right, 63);
      EXPECT_GE(c->top, 0);
      EXPECT_LE(c->bottom, 39);
    }
  }
}

TEST(RecognitionFaults, PageSidesBeyondTheRecordsGiveNull) {
  ScriptedGlyphk glyphk;
  Page page(16, 16);
  SegmentationBuilder seg;
  seg.AddRow(1, 0, 0, 8, 8, 0);
  for (auto [w, h] : {std::pair{0, 16}, {16, -1}, {32768, 16}, {16, 40000}}) {
    EXPECT_EQ(TQ_SYLLA32_RecogIdx(page.data(), w, h, seg.head(), 0, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(TQ_SYLLA32_RecogIdx_NODYNAMIC(page.data(), w, h, seg.head(), 0, nullptr, nullptr, nullptr, nullptr),
              nullptr);
  }
  EXPECT_TRUE(glyphk.calls.empty());
}

// Every allocation of a node fails in turn: the call fails whole, with
// nothing left allocated (the leak check sees the rest).
TEST(RecognitionFaults, NoMemoryForANodeFailsTheCall) {
  ScriptedGlyphk glyphk;
  Page page(400, 200);
  SegmentationBuilder seg;
  seg.AddRegion();
  seg.AddRow(3, 10, 10, 20, 20, 4);
  seg.AddRow(2, 10, 50, 20, 20, 4);
  seg.AddRegion();
  seg.AddRow(2, 10, 100, 20, 20, 4);
  const int nodes = 2 + 3 + 7;  // regions, lines, characters
  for (int allowed = 0; allowed < nodes; ++allowed) {
    SCOPED_TRACE(allowed);
    sylla32::SetResultNodeAllocationLimit(allowed);
    Result out = Recognise(page, seg);
    sylla32::SetResultNodeAllocationLimit(-1);
    EXPECT_EQ(out, nullptr);
  }
  sylla32::SetResultNodeAllocationLimit(nodes);
  Result whole = Recognise(page, seg);
  sylla32::SetResultNodeAllocationLimit(-1);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(Chars(whole.get()).size(), 7u);
}

// The final settle sees an empty right neighbour, not the piece three back:
// here a digit there would have made the last bar a "1".
TEST(RecognitionFaults, LastPieceSeesAnEmptyRightNeighbour) {
  const std::vector<int> classes = {0, 7243, 0, 7333};
  size_t next = 0;
  ScriptedGlyphk glyphk([&](int, int, int, int, GlyphCandidates* out) {
    return ScriptedGlyphk::One(out, classes[next++ % classes.size()], 50);
  });
  Page page(400, 100);
  SegmentationBuilder seg;
  seg.AddLine({{10, 10, 37, 39}, {42, 10, 55, 39}, {60, 10, 87, 39}, {92, 10, 95, 39}}, {10, 10, 95, 39});
  Result out = Recognise(page, seg);
  ASSERT_NE(out, nullptr);
  const auto chars = Chars(out.get());
  ASSERT_EQ(chars.size(), 4u);
  EXPECT_EQ(sylla32::OutputCode(7333), 0xFCA3);  // full-width bar,
  EXPECT_EQ(chars[3]->codes[0], '|');             // made ASCII by the post-pass
}

std::string g_text;
void Collect(char* text) { g_text += text; }

TEST(RecognitionFaults, LongFolderAndLongLineText) {
  ScriptedGlyphk glyphk;
  Page page(6400, 60);
  SegmentationBuilder seg;
  seg.AddRow(255, 10, 10, 20, 20, 4);
  const std::string folder = std::string(600, 'd') + "/";
  g_text.clear();
  Result out = Recognise(page, seg, Collect, folder.c_str());
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->first->charCount, 255);
  EXPECT_EQ(g_text.size(), 255u * 2 + 1);
}

TEST(RecognitionFaults, CodesOutsideTheModelAreDropped) {
  ScriptedGlyphk glyphk([](int, int, int, int, GlyphCandidates* out) {
    out->code[0] = 9000;
    out->dist[0] = 10;
    out->code[1] = 5;
    out->dist[1] = 20;
    out->code[2] = 0xFFFF;
    out->dist[2] = 30;
    return 3;
  });
  Page page(100, 60);
  SegmentationBuilder seg;
  seg.AddRow(1, 10, 10, 20, 20, 0);
  Result out = Recognise(page, seg);
  ASSERT_NE(out, nullptr);
  const auto chars = Chars(out.get());
  ASSERT_EQ(chars.size(), 1u);
  EXPECT_EQ(chars[0]->codes[0], sylla32::OutputCode(5));
  EXPECT_EQ(chars[0]->candidateCount, 1);
  EXPECT_EQ(chars[0]->distance, 79);  // 20, reported as 79 by the post-pass
  for (uint16_t r : chars[0]->reserved) EXPECT_EQ(r, 0);  // nodes are cleared whole
}

TEST(RecognitionFaults, CountsOfFormerEdgeCases) {
  ScriptedGlyphk glyphk;
  Page page(6400, 60);
  SegmentationBuilder seg;
  SegLine* line = seg.AddRow(256, 10, 10, 20, 20, 4);
  line->charCount = 256;
  Result out = Recognise(page, seg);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->first->charCount, 255);
  TQ_SYLLA32_FreeInfo(nullptr);
  TQ_SYLLA32_EnableRTK(1);
  TQ_SYLLA32_EnableSplit2(0);
}

}  // namespace
