// The SYLLA32 road on rendered Korean pages: one region per block with the
// segmentation's line counts, no empty or over-long line, the text against
// the rendered one (CER printed and loosely bounded), and the refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Sylla32Road.h"
#include "TestPages.h"
#include "TextPages.h"
#include "win/codepage.h"

namespace {

using textpages::Script;

// The page packed to bits and copied into a global-memory handle. The packed page stays beside it
// because the tests take width and height from there.
struct PackedHandle {
  explicit PackedHandle(const QImage& image) : page(testpages::Pack(image)) {
    handle.reset(GlobalAlloc(GHND, page.bits.size()));
    win::GlobalLockGuard lock(handle.get());
    std::memcpy(lock.get(), page.bits.data(), page.bits.size());
  }
  testpages::PackedPage page;
  win::GlobalHandle handle;
};

// These deleters free the engine lists even when a failed ASSERT leaves the test early.
struct SegFree {
  void operator()(_seg_regioninfo* s) const { sylla32_road::FreeSegmentation(s); }
};
struct ResultFree {
  void operator()(_regioninfo* r) const { sylla32_road::FreeResult(r); }
};

// Turns one code into text: below 0x80 a single byte, otherwise low byte first, then high byte,
// read as code page 949.
QString Decode(uint16_t code) {
  std::string bytes;
  if (code < 0x80) {
    bytes.push_back(static_cast<char>(code));
  } else {
    bytes.push_back(static_cast<char>(code & 0xFF));
    bytes.push_back(static_cast<char>(code >> 8));
  }
  const std::u16string w = win::ToUtf16(bytes, 949);
  return QString::fromUtf16(w.data(), static_cast<int>(w.size()));
}

// Each test gets a fresh two-block Korean page of three lines per block, and a road of its own, so
// no classifier carries over between tests.
class Sylla32RoadPages : public ::testing::Test {
 protected:
  void SetUp() override {
    page = textpages::HorizontalPage(Script::Korean, 1700, 1100, 2, 3, false, 44, 3);
    ASSERT_EQ(page.blocks.size(), 2u);
    for (const auto& b : page.blocks)
      blocks.push_back({b.vertical ? 1 : 0, b.box.left(), b.box.top(), b.box.right(), b.box.bottom(), nullptr});
    // Linked after the last push_back, because growing the vector would move the blocks the links
    // point to.
    for (size_t i = 0; i + 1 < blocks.size(); ++i) blocks[i].next = &blocks[i + 1];
    packed = std::make_unique<PackedHandle>(page.image);
  }
  int W() const { return packed->page.width; }
  int H() const { return packed->page.height; }

  textpages::TextPage page;
  std::vector<_recblock> blocks;
  std::unique_ptr<PackedHandle> packed;
  sylla32_road::Sylla32Road road;
  std::string folder = SYLLA32_ROAD_PROGRAM_DIR;  // no separator: the road adds it
};

TEST_F(Sylla32RoadPages, RegionsPerBlockAndTheRenderedText) {
  std::unique_ptr<_seg_regioninfo, SegFree> seg(road.Segment(packed->handle.get(), W(), H(), blocks.data()));
  ASSERT_NE(seg, nullptr);
  int regions = 0;
  // Walks the lists to their ends and compares what is found with the stored counts, so a wrong
  // count or a broken link shows up. Every line must hold 1 to 255 boxes.
  for (const _seg_regioninfo* r = seg.get(); r != nullptr; r = r->next, ++regions) {
    EXPECT_EQ(r->orientation, 0);
    int lines = 0;
    for (const SegLine* l = r->first; l != nullptr; l = l->next, ++lines) {
      int boxes = 0;
      for (const SegCharBox* b = l->first; b != nullptr; b = b->next) ++boxes;
      EXPECT_EQ(boxes, l->charCount);
      EXPECT_GT(boxes, 0);
      EXPECT_LE(boxes, 255);
    }
    EXPECT_EQ(lines, r->lineCount);
    EXPECT_EQ(lines, 3) << "block " << regions;
  }
  ASSERT_EQ(regions, 2);

  int progressCalls = 0;
  // The progress callback is a plain function pointer, so the lambda may not capture. It reaches
  // the local counter through this static pointer, set anew on each run.
  static int* calls = nullptr;
  calls = &progressCalls;
  std::unique_ptr<_regioninfo, ResultFree> result(road.Recognize(
      seg.get(), packed->handle.get(), W(), H(), folder.c_str(), [](char*) { ++*calls; }, nullptr));
  ASSERT_NE(result, nullptr);
  EXPECT_GT(progressCalls, 0);
  const _seg_regioninfo* s = seg.get();
  size_t block = 0;
  double errors = 0, length = 0;
  // Result and segmentation are walked side by side: the recogniser must give one region per
  // segmented region, in the same order and with equal line counts.
  for (const _regioninfo* r = result.get(); r != nullptr; r = r->next, s = s->next, ++block) {
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(r->lineCount, s->lineCount);
    QString got, want;
    for (const ResultLine* l = r->first; l != nullptr; l = l->next)
      for (const ResultChar* c = l->first; c != nullptr; c = c->next) {
        EXPECT_NE(c->codes[0], 0);
        // The blanks counted in a character go in front of it.
        got += QString(c->spaces, ' ') + Decode(c->codes[0]);
      }
    for (const QString& l : page.blocks[block].lines) want += l;
    const double cer = textpages::CharacterErrorRate(got, want);
    std::printf("block %zu: CER %.3f\n", block, cer);
    // Each block's rate is weighted by its length, so a short block cannot dominate. With 100
    // characters at 0.10 and 300 at 0.30 the page rate is (10 + 90) / 400 = 0.25, not the plain
    // mean 0.20.
    errors += cer * want.size();
    length += want.size();
  }
  EXPECT_EQ(block, 2u);
  std::printf("page: CER %.3f\n", errors / length);
  EXPECT_LT(errors / length, 0.35);

  // The same folder keeps its classifier; a folder without glyphk.db reads nothing.
  std::unique_ptr<_regioninfo, ResultFree> again(
      road.Recognize(seg.get(), packed->handle.get(), W(), H(), (folder + "/").c_str(), nullptr, nullptr));
  // The added slash gives the same folder key as the first call, where the road put it on itself.
  EXPECT_NE(again, nullptr);
  // Another folder drops the loaded classifier first, so this checks that the old one is not used
  // when the new load fails.
  EXPECT_EQ(road.Recognize(seg.get(), packed->handle.get(), W(), H(), "/nonexistent/", nullptr, nullptr), nullptr);
}

TEST_F(Sylla32RoadPages, Refusals) {
  // Twice the height asks for 213 * 2200 = 468,600 bytes, while the handle was allocated for a
  // page of 1100 rows.
  EXPECT_EQ(road.Segment(packed->handle.get(), W(), H() * 2, blocks.data()), nullptr);  // page too small
  // No blocks means no regions, which is reported as null and not as an empty segmentation.
  EXPECT_EQ(road.Segment(packed->handle.get(), W(), H(), nullptr), nullptr);
  // A null segmentation is turned away before any classifier is loaded.
  EXPECT_EQ(road.Recognize(nullptr, packed->handle.get(), W(), H(), folder.c_str(), nullptr, nullptr), nullptr);
}

}  // namespace
