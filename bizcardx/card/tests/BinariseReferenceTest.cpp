// The edge map, edge mask, rotated sampling and block binarisation against
// their first, per-pixel versions: the same bits on a table of cards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ReferenceBinarise.h"
#include "bizcardx/Card50.h"
#include "card/EdgeMap.h"
#include "card/ReduceImage.h"
#include "card/Skew.h"
#include "testsupport/CardRenderer.h"

namespace {

// The buffers held by Bits are released with std::free, so the default delete of unique_ptr would
// not match them. std::free accepts null.
struct Malloced {
  void operator()(void* p) const { std::free(p); }
};
using Bits = std::unique_ptr<uint8_t, Malloced>;

// The tables below fill this struct by position, so the order of the fields is part of every case.
// Swapping paper and ink, for example, would still compile and quietly change the images.
struct Card {
  std::string name;
  int width, height;
  double skew = 0.0;
  int paper = 235, ink = 25, desk = 70;
  bool invertLast = false;
  double noise = 0.0;
  int uniform = -1;  // a flat image of this grey instead of a rendered card
};

// A uniform of 0 or more wins over the other look settings: skew, paper, ink, desk and noise are
// then ignored and the image is one flat grey.
cv::Mat Render(const Card& c) {
  if (c.uniform >= 0) return cv::Mat(c.height, c.width, CV_8UC1, cv::Scalar(c.uniform));
  cardtest::CardScene scene;
  scene.imageWidth = c.width;
  scene.imageHeight = c.height;
  scene.skewDegrees = c.skew;
  scene.paper = c.paper;
  scene.ink = c.ink;
  scene.desk = c.desk;
  scene.invertLast = c.invertLast;
  scene.noiseSigma = c.noise;
  return cardtest::RenderCard(scene);
}

// Block boxes as shares of the frame: bands of the card, one running off
// the right and bottom edges, a corner block and a sliver.
struct Share {
  double l, t, r, b;
};
// The sliver collapses on small frames. At 121 columns, 0.40 and 0.403 give 48.4 and 48.763, both
// cut to 48, so its left and right edges meet.
const Share kBlocks[] = {{0.10, 0.12, 0.90, 0.30}, {0.10, 0.30, 0.90, 0.55}, {0.08, 0.55, 0.92, 0.90},
                         {0.70, 0.80, 1.20, 1.10}, {0.00, 0.00, 0.06, 0.05}, {0.40, 0.40, 0.403, 0.45},
                         {0.05, 0.05, 0.95, 0.95}};

// Builds the blocks as a doubly linked list in table order. The caller owns the list and frees it
// with Layout_FreeRegionList.
LayoutRegion* MakeBlocks(int frameW, int frameH) {
  LayoutRegion* head = nullptr;
  LayoutRegion* last = nullptr;
  for (const Share& s : kBlocks) {
    LayoutRegion* b = Layout_NewRegion();
    // Shares above 1 are not clamped, so on a 1600 by 1200 frame the fourth block ends at 1920,
    // 1320, outside the frame. Frames here stay small enough for these values to fit int16_t.
    b->SetBox({static_cast<int16_t>(s.l * frameW), static_cast<int16_t>(s.t * frameH),
               static_cast<int16_t>(s.r * frameW), static_cast<int16_t>(s.b * frameH)});
    (last == nullptr ? head : last->next) = b;
    b->prev = last;
    last = b;
  }
  return head;
}

// Holds copies of a run's results, so two runs can be compared after their buffers and lists are
// gone.
struct Outcome {
  int32_t rc = 0;
  std::vector<uint8_t> bits;
  std::vector<int> blocks;  // box, level and ink of each block
};

// One set of work buffers for every case, as a run carries it from block
// to block: what one call leaves in it must not change the next one's bits.
CardScratch& Carried() {
  // A function-local static lives until the program ends and is shared by all three tests of this
  // file. A difference caused by leftovers may therefore vanish when a case is run alone.
  static CardScratch scratch;
  return scratch;
}

// Runs one implementation on a block list of its own. Level and ink are read back from the list
// afterwards, so sharing one between the two runs would mix their results.
template <typename Fn>
Outcome Binarise(Fn fn, int recW, int recH, int frameW, int frameH, int count, int index, const cv::Mat& grey,
                 float r) {
  Outcome o;
  LayoutRegion* head = MakeBlocks(frameW, frameH);
  uint8_t* rec = nullptr;
  o.rc = fn(recW, recH, head, count, index, grey.data, grey.cols, grey.rows, r, &rec);
  // Ownership is taken before the copy, so the buffer is freed on every way out. A null result
  // leaves bits empty, and the size check of the test then shows it.
  Bits owned(rec);
  if (rec != nullptr) o.bits.assign(rec, rec + static_cast<size_t>(BilevelStride(recW)) * recH);
  for (const LayoutRegion* b = head; b != nullptr; b = b->next)
    o.blocks.insert(o.blocks.end(), {b->left, b->top, b->right, b->bottom, b->level, b->inkCount});
  // The list may go only now, after the loop above has copied its values.
  Layout_FreeRegionList(&head);
  return o;
}

struct Road {
  Card card;
  int index;
  float r;
  int extraCount = 0;  // a block count beyond the list
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of Road.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const Road& road, std::ostream* os) {
  *os << road.card.name << " " << road.card.width << "x" << road.card.height << " at index " << road.index
      << ", r " << road.r;
}

// The loops' baseline build, whatever the processor, while it lives.
struct BaselineLoops {
  // The switch is global and the destructor turns it on without looking at its earlier state.
  // Create this only while the AVX2 loops are in use. Copying is deleted because a copy's
  // destructor would end the baseline too early.
  BaselineLoops() { Card_UseAvx2(false); }
  ~BaselineLoops() { Card_UseAvx2(true); }
  BaselineLoops(const BaselineLoops&) = delete;
  BaselineLoops& operator=(const BaselineLoops&) = delete;
};

// Runs check with the processor's loops, then with the baseline ones.
template <typename Check>
void BothBuilds(Check&& check) {
  {
    SCOPED_TRACE("processor's loops");
    check();
  }
  // Where the first pass already ran the baseline loops, a second would repeat it, and the
  // destructor of BaselineLoops would switch on loops that were off.
  if (Card_UsesAvx2()) {
    SCOPED_TRACE("baseline loops");
    const BaselineLoops baseline;
    check();
  }
}

class BinariseAgainstReference : public testing::TestWithParam<Road> {};

TEST_P(BinariseAgainstReference, SameBitsAndBlocks) {
  BothBuilds([this] {
    const Road& road = GetParam();
    const cv::Mat grey = Render(road.card);
    // The frame the blocks live in: the image, turned by the angle as the
    // edge map is.
    const int64_t c = std::llabs(Card_SkewTables().cosine[road.index]);
    // The absolute value makes a turn to either side enlarge the frame alike.
    const int64_t s = std::llabs(Card_SkewTables().sine[road.index]);
    int frameW = grey.cols;
    int frameH = grey.rows;
    if (!Card_IsUprightIndex(road.index)) {
      // The tables are scaled by 65536, and adding 0x8000 before the shift rounds to the nearest
      // pixel. A 4000 by 3000 image turned by 2 degrees gives a frame of 4102 by 3138.
      frameW = static_cast<int>((grey.rows * s + grey.cols * c + 0x8000) >> 16);
      frameH = static_cast<int>((grey.cols * s + grey.rows * c + 0x8000) >> 16);
    }
    // The scaled size is cut, not rounded: 4102 by 3138 at r 0.4564 becomes 1872 by 1432.
    const int recW = static_cast<int>(frameW * road.r);
    const int recH = static_cast<int>(frameH * road.r);
    const int count = static_cast<int>(std::size(kBlocks)) + road.extraCount;
    const Outcome want = Binarise(reference::BinariseBlocks, recW, recH, frameW, frameH, count, road.index, grey,
                                  road.r);
    // The lambda puts the carried scratch in front of the arguments, which gives both
    // implementations the same call shape.
    const Outcome got = Binarise([](auto... a) { return Card_BinariseBlocks(Carried(), a...); }, recW, recH, frameW, frameH, count, road.index, grey, road.r);
    EXPECT_EQ(got.rc, want.rc);
    EXPECT_EQ(got.blocks, want.blocks);
    // This has to stop the case, because the search below indexes both vectors with the bound of
    // want alone.
    ASSERT_EQ(got.bits.size(), want.bits.size());
    size_t first = 0;
    while (first < want.bits.size() && got.bits[first] == want.bits[first]) ++first;
    EXPECT_EQ(first, want.bits.size()) << "first differing byte at row " << first / BilevelStride(recW)
                                       << ", column byte " << first % BilevelStride(recW);
    if (road.card.uniform < 0) {
      int ink = 0;
      // Each block takes six values with ink last. Starting at 1, i + 4 hits 5, 11, 17 and so on,
      // up to 41 for the seventh block. Without this check two blank results would count as a
      // match.
      for (size_t i = 1; i < want.blocks.size(); i += 6) ink += want.blocks[i + 4] > 0;
      EXPECT_GT(ink, 0) << "the card should give ink";
    }
  });
}

const Card kLarge{"large", 4000, 3000};
const Card kCard{"card", 1600, 1200};

// For skewed cards the index is 20 plus four times the angle: 2 degrees gives 28 and -2.5 gives
// 10. An upright card and a flat image also run at 28, so turning is tried without a matching
// skew.
INSTANTIATE_TEST_SUITE_P(
    Cards, BinariseAgainstReference,
    testing::Values(
        Road{kCard, 20, 1.0f}, Road{kLarge, 20, 0.4564f},
        Road{{"large2deg", 4000, 3000, 2.0}, 28, 0.4564f},
        Road{{"oddMinus2p5deg", 1601, 1203, -2.5}, 10, 0.83f},
        Road{{"odd2degFull", 1603, 1201, 2.0}, 28, 1.0f},
        Road{{"oddQuarterDeg", 1333, 999, -0.25}, 19, 0.7f},
        Road{{"tiny", 121, 91}, 20, 1.0f}, Road{{"tinyTurned", 121, 91, 1.0}, 24, 1.0f},
        Road{{"tinyScaled", 203, 157, 1.0}, 24, 0.61f},
        Road{{"dark", 1200, 900, 1.5, 90, 10, 30}, 26, 0.9f},
        Road{{"light", 1200, 900, 0.0, 250, 180, 200}, 20, 0.77f},
        Road{{"lightOnDark", 1200, 900, 0.0, 235, 25, 70, true}, 20, 0.9f},
        Road{{"lightOnDarkTurned", 1200, 900, -1.0, 235, 25, 70, true}, 16, 0.9f},
        Road{{"noisy", 1500, 1100, 3.0, 235, 25, 70, false, 6.0}, 32, 0.66f},
        Road{{"uniformTurned", 800, 600, 0, 0, 0, 0, false, 0, 200}, 28, 0.5f},
        Road{{"uniform", 800, 600, 0, 0, 0, 0, false, 0, 200}, 20, 1.0f},
        Road{kCard, 28, 0.6f, 2}, Road{kCard, 20, 0.6f, 1}),
    [](const testing::TestParamInfo<Road>& info) {
      // Test names must be unique and hold only letters, digits and underscores, so r is written
      // times 10000 and the card names spell out minus and point.
      return info.param.card.name + "_i" + std::to_string(info.param.index) + "_r" +
             std::to_string(static_cast<int>(info.param.r * 10000)) +
             (info.param.extraCount ? "_short" : "");
    });

// Takes over p and frees it, so the pointer must not be used afterwards. Null gives an empty
// vector.
std::vector<uint8_t> Copy(uint8_t* p, size_t n) {
  Bits owned(p);
  return p == nullptr ? std::vector<uint8_t>{} : std::vector<uint8_t>(p, p + n);
}

// The edge map and edge mask of working images and of full-size boxes.
TEST(EdgeMapAgainstReference, SameBits) {
  BothBuilds([] {
    const Card cards[] = {kLarge,
                          {"turned", 1601, 1203, -2.5},
                          {"noisy", 1500, 1100, 3.0, 235, 25, 70, false, 6.0},
                          {"dark", 1200, 900, 1.5, 90, 10, 30},
                          {"tiny", 121, 91},
                          {"uniform", 800, 600, 0, 0, 0, 0, false, 0, 200}};
    for (const Card& card : cards) {
      SCOPED_TRACE(card.name);
      const cv::Mat full = Render(card);
      uint8_t* reduced = nullptr;
      int16_t sw = 0;
      int16_t sh = 0;
      ASSERT_EQ(Layout_ReduceImage(full.data, full.cols, full.rows, &reduced, &sw, &sh), 0);
      Bits work(reduced);
      struct Image {
        const uint8_t* grey;
        int w, h;
      };
      for (const Image& im : {Image{work.get(), sw, sh}, Image{full.data, full.cols, full.rows}}) {
        // Corners are inclusive. The last box is 2 columns by 39 rows, far narrower than a byte of
        // the map; the middle one starts at column 228 for a width of 1601.
        const CardBox boxes[] = {{0, 0, static_cast<int16_t>(im.w - 1), static_cast<int16_t>(im.h - 1)},
                                 {static_cast<int16_t>(im.w / 7), static_cast<int16_t>(im.h / 5),
                                  static_cast<int16_t>(im.w - 1 - im.w / 9), static_cast<int16_t>(im.h - 2)},
                                 {3, 2, 4, 40}};
        for (const CardBox& box : boxes) {
          SCOPED_TRACE(testing::Message() << im.w << "x" << im.h << " box " << box.left << "," << box.top
                                          << "," << box.right << "," << box.bottom);
          const size_t n = static_cast<size_t>(BilevelStride(box.right - box.left + 1)) * (box.bottom - box.top + 1);
          uint8_t* a = nullptr;
          uint8_t* b = nullptr;
          const int32_t ra = reference::EdgeMap(im.grey, im.w, im.h, box, &a);
          const int32_t rb = Card_EdgeMap(Carried(), im.grey, im.w, im.h, box, &b);
          EXPECT_EQ(rb, ra);
          EXPECT_EQ(Copy(b, n), Copy(a, n));
          // Both pointers can be reused here because Copy has already freed the edge maps.
          const int32_t ma = reference::EdgeMask(im.grey, im.w, im.h, box, &a);
          const int32_t mb = Card_EdgeMask(Carried(), im.grey, im.w, im.h, box, &b);
          EXPECT_EQ(mb, ma);
          EXPECT_EQ(Copy(b, n), Copy(a, n));
        }
      }
    }
  });
}

// Rotated samples of boxes that reach outside the scaled image, at r = 1
// and below, with a cache that earlier boxes filled in part.
TEST(RotatedSamplesAgainstReference, SameGrey) {
  BothBuilds([] {
    const cv::Mat grey = Render({"turned", 1601, 1203, -2.5});
    for (const float r : {1.0f, 0.83f, 0.4564f}) {
      for (const int index : {10, 17, 23, 40}) {
        SCOPED_TRACE(testing::Message() << "r " << r << " index " << index);
        // The frame is larger than the image, so some samples fall outside it: at r 0.4564 it is
        // 775 by 593 against an image of 730 by 549.
        const int frameW = static_cast<int>(1700 * r);
        const int frameH = static_cast<int>(1300 * r);
        reference::SampleCache want;
        RotatedSampleCache got;
        // At r = 1 both caches stay empty. Below 1 they have the size of the scaled image and
        // start with no value marked as present.
        if (r != 1.0f) {
          want.width = static_cast<int>(grey.cols * r);
          want.height = static_cast<int>(grey.rows * r);
          want.values.resize(static_cast<size_t>(want.width) * want.height);
          want.flags.assign(want.values.size(), 0);
          ASSERT_TRUE(got.Reset(want.width, want.height));
        }
        // Order matters: the whole frame comes last, so it meets a cache the smaller boxes have
        // partly filled. The fourth box is a single column.
        const CardBox boxes[] = {{0, 0, 263, 263},
                                 {static_cast<int16_t>(frameW - 200), static_cast<int16_t>(frameH - 150),
                                  static_cast<int16_t>(frameW - 1), static_cast<int16_t>(frameH - 1)},
                                 {100, 100, 400, 180},
                                 {static_cast<int16_t>(frameW / 2), 5, static_cast<int16_t>(frameW / 2), 300},
                                 {0, 0, static_cast<int16_t>(frameW - 1), static_cast<int16_t>(frameH - 1)}};
        for (const CardBox& box : boxes) {
          // Samples take one byte per pixel with no row padding, unlike the bilevel maps above.
          const size_t n = static_cast<size_t>(box.right - box.left + 1) * (box.bottom - box.top + 1);
          std::vector<uint8_t> a(n), b(n);
          ASSERT_EQ(reference::SampleRotatedGrey(grey.data, grey.cols, grey.rows, box, index, r, want, frameW,
                                                 frameH, a.data()),
                    0);
          ASSERT_EQ(Card_SampleRotatedGrey(Carried(), grey.data, grey.cols, grey.rows, box, index, r, got, frameW, frameH,
                                           b.data()),
                    0);
          EXPECT_EQ(b, a) << "box " << box.left << "," << box.top << "," << box.right << "," << box.bottom;
        }
      }
    }
  });
}

}  // namespace
