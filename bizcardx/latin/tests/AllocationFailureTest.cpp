// Allocation failures on the final word pass's ways: each operator new (the
// recogniser allocates through nothing else) made to fail in turn, and what
// must hold after each: the word unchanged where the call gives up,
// the pass's own settings put back when std::bad_alloc leaves it for the
// export, and (under AddressSanitizer) nothing freed twice or leaked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "EnglishWordsFixture.h"
#include "LatinFixtures.h"
#include "ScriptedSearch.h"
#include "WordFixtures.h"
#include "latin/BlockRecognition.h"
#include "latin/Dictionaries.h"
#include "latin/FinalWordPass.h"
#include "latin/LetterClasses.h"
#include "latin/PassState.h"
#include "latin/post/WordFlags.h"
#include "latin/post/WordPostProcess.h"
#include "latin/WordImagePool.h"
#include "latin/reseg/ResegmentWord.h"

namespace {

// 0: no failure armed; else the allocation that many calls from now fails.
int g_countdown = 0;
int g_failures = 0;

bool FailsNow() {
  if (g_countdown <= 0 || --g_countdown != 0) return false;
  ++g_failures;
  return true;
}

// The k-th allocation from now fails; Failed() is false when none did (the
// call made fewer than k).
struct FailAt {
  explicit FailAt(int k) {
    g_failures = 0;
    g_countdown = k;
  }
  ~FailAt() { g_countdown = 0; }
  bool Failed() const { return g_failures > 0; }
};

}  // namespace

// Every plain and array form, so that each allocation pairs with its release
// (the compiler cannot see that these operators allocate with malloc).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
  void* p = FailsNow() ? nullptr : std::malloc(size > 0 ? size : 1);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return FailsNow() ? nullptr : std::malloc(size > 0 ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using namespace wordtest;
using Region = std::unique_ptr<LatinLineResult>;
using Word = std::unique_ptr<LatinWordCand>;

using AllocationFailure = latintest::EnglishWordsFixture;

// A line of a known word, a 200-letter known word (the scratch table grows
// for its successor) and a doubtful word over two touching blocks of ink.
TEST_F(AllocationFailure, FinalPassPutsItsSettingsBackOnEveryFailure) {
  constexpr int kWidth = 2400, kHeight = 24, kStride = kWidth / 8;
  std::vector<uint8_t> image(static_cast<size_t>(kStride) * kHeight, 0);
  for (int y = 2; y <= 19; ++y)
    for (int x = 2202; x <= 2219; ++x)
      if (x < 2208 || x > 2213 || y < 6) image[static_cast<size_t>(y * kStride + x / 8)] |= 0x80 >> (x % 8);
  int k = 1;
  for (;; ++k) {
    LatinWordCand* doubtful = Scored("nn", 300, 2200, 0, kCharDoubtful);
    Region regions(MakeRegion({MakeLine(
        {Scored("the", 30, 0, kWordKnownWords), Scored(std::string(200, 'a'), 30, 40, kWordKnownWords), doubtful})}));
    bool failed = false;
    {
      FailAt at(k);
      try {
        Latin_FinalWordPass(run, regions.get(), nullptr, image.data(), kWidth);
      } catch (const std::bad_alloc&) {
        // on its way to the export, which answers the memory code
      }
      failed = at.Failed();
    }
    SCOPED_TRACE(k);
    EXPECT_EQ(run.pass.resegmenting, 0);
    EXPECT_EQ(run.shapeFamily['r'], 'r');
    ASSERT_NE(doubtful->chars, nullptr);
    if (!failed) break;
  }
  // The table, its growth for the long word, the re-cut word's buffer, its
  // image and components: 16 allocations when built, each failed once.
  EXPECT_GT(k, 10);
}

// The write-back of a new reading: any failure leaves for the export as
// std::bad_alloc, and the word keeps its own characters.
TEST_F(AllocationFailure, WriteBackLeavesTheWordOnFailure) {
  int k = 1;
  for (;; ++k) {
    Word w(Scored("am", 50, 0));
    w->chars->next->flags = kCharRecut;
    w->chars->next->scores[0] = 300;
    LatinChar rn[2] = {};
    for (int i = 0; i < 2; ++i) {
      rn[i].count = 1;
      rn[i].codes[0] = static_cast<uint16_t>("rn"[i]);
      rn[i].scores[0] = 40;
      rn[i].left = static_cast<int16_t>(10 + 4 * i);
      rn[i].right = static_cast<int16_t>(13 + 4 * i);
      rn[i].top = 2;
      rn[i].bottom = 19;
    }
    rn[0].sameWordNext = true;
    int result = 0;
    bool failed = false, thrown = false;
    {
      FailAt at(k);
      try {
        result = Latin_ApplyResegmentedWord(w.get(), rn, 2);
      } catch (const std::bad_alloc&) {
        thrown = true;
      }
      failed = at.Failed();
    }
    SCOPED_TRACE(k);
    EXPECT_EQ(thrown, failed);
    if (!failed) {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(Text(w.get()), "arn");
      break;
    }
    EXPECT_EQ(Text(w.get()), "am");
    EXPECT_EQ(w->charCount, 2);
    EXPECT_EQ(w->flags & (kWordResegmented | kWordReadingChanged), 0u);
  }
  EXPECT_GT(k, 3);  // the reading and each of its three characters
}

// The word post-processing over a line whose words take the word and line
// repairs: each allocation fails in turn, and every failure leaves for the
// export as std::bad_alloc; none is taken for a repair left undone.
TEST_F(AllocationFailure, WordPostProcessingLeavesEveryFailureForTheExport) {
  int k = 1;
  for (;; ++k) {
    Region regions(MakeRegion({MakeLine({Scored("tbe", 60, 0), Scored("1O5", 60, 40), Scored("(ab]", 60, 80),
                                         Scored("x,y.", 60, 130), Scored("''", 60, 180)})}));
    bool failed = false, thrown = false;
    {
      FailAt at(k);
      try {
        const LatinTextBlocks blocks = Latin_PostProcessWords(run, regions.get());
      } catch (const std::bad_alloc&) {
        thrown = true;
      }
      failed = at.Failed();
    }
    SCOPED_TRACE(k);
    EXPECT_EQ(thrown, failed);
    if (!failed) break;
  }
  EXPECT_GT(k, 10);
}

// Block recognition over two bowls, a stem and a dot: each allocation fails
// in turn; the block is read or std::bad_alloc leaves for the export, every
// cell made on the way is freed (under AddressSanitizer) and the run keeps no
// pointer into the block's images.
TEST_F(AllocationFailure, BlockRecognitionFreesItsCellsOnEveryFailure) {
  constexpr int kWidth = 48, kHeight = 20, kStride = kWidth / 8;
  std::vector<uint8_t> image(static_cast<size_t>(kStride) * kHeight, 0);
  auto fill = [&](int left, int top, int right, int bottom) {
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) image[static_cast<size_t>(y * kStride + x / 8)] |= 0x80 >> (x % 8);
  };
  fill(2, 6, 10, 19);
  fill(15, 6, 23, 19);
  fill(28, 0, 30, 19);
  fill(35, 17, 37, 19);
  std::vector<LatinChar> out(128);
  int k = 1;
  for (;; ++k) {
    Latin_MakeWordImagePool(run);
    bool failed = false;
    int n = -1;
    {
      FailAt at(k);
      try {
        LatinBox ink{};
        n = Latin_RecogniseBlock(run, out.data(), image.data(), kWidth, kHeight, &ink);
      } catch (const std::bad_alloc&) {
        // on its way to the export, which answers the memory code
      }
      failed = at.Failed();
    }
    Latin_FreeWordImagePool(run);
    SCOPED_TRACE(k);
    EXPECT_EQ(run.pass.blockImage, nullptr);
    EXPECT_EQ(run.pass.wordComponents, nullptr);
    EXPECT_EQ(run.pass.asides, nullptr);
    if (!failed) {
      EXPECT_GT(n, 0);
      break;
    }
  }
  EXPECT_GT(k, 10);  // components, cells, their pixels and the lattice
}

// The segmentation search over scripted readings: each of its allocations
// fails in turn; it finds the path or nothing, and frees what it made.
TEST(AllocationFailureSearch, FindsThePathOrNothing) {
  scripted::Search search;
  const scripted::Script script{{{0, 0}, {'x', 40}}, {{1, 1}, {'x', 30}}, {{2, 2}, {'x', 20}}};
  int k = 1;
  for (;; ++k) {
    bool failed = false;
    const std::string codes = search.Run(script, [&](auto run) {
      FailAt at(k);
      run();
      failed = at.Failed();
    });
    SCOPED_TRACE(k);
    if (!failed) {
      EXPECT_EQ(codes, "xxx");
      break;
    }
    EXPECT_TRUE(codes.empty() || codes == "xxx") << codes;
  }
  EXPECT_GT(k, 5);  // the pieces, their bitmaps and lists: ten allocations when built
}

}  // namespace
