// The line engines on rendered pages: one region per block in order, the
// characters against the rendered text (character error rate printed and
// loosely bounded), certainty of clean print, a blank block's place, and
// the refusals.
#include <gtest/gtest.h>

#include <climits>

#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "RowSplit.h"
#include "TestPages.h"
#include "TextPages.h"
#include "Westrec.h"
#include "rowsplitj.h"
#include "rowsplitk.h"
#include "win/codepage.h"

namespace {

using textpages::Script;

// The engines take the picture as a global memory handle, so the packed bits are copied into one
// of exactly their size. The lock lasts only as long as the constructor, which leaves the block
// unlocked when an engine gets the handle.
struct PackedHandle {
  explicit PackedHandle(const QImage& image) : page(testpages::Pack(image)) {
    handle.reset(GlobalAlloc(GHND, page.bits.size()));
    win::GlobalLockGuard lock(handle.get());
    std::memcpy(lock.get(), page.bits.data(), page.bits.size());
  }
  // The engines take sizes as short. The largest page drawn here is 1400 by 1300, well inside that
  // range.
  short Width() const { return static_cast<short>(page.width); }
  short Height() const { return static_cast<short>(page.height); }
  testpages::PackedPage page;
  win::GlobalHandle handle;
};

// The block list of a page, owned by the test as ocrcore owns it.
struct BlockList {
  // Copies the blocks of a page into records chained through next. The records live in the vector,
  // so the list must outlive each engine call that walks it.
  explicit BlockList(const textpages::TextPage& page) {
    for (const auto& b : page.blocks)
      records.push_back({b.vertical ? 1 : 0, b.box.left(), b.box.top(), b.box.right(),
                         b.box.bottom(), nullptr});
    // Links are set only once all records are in place, since a growing vector moves its elements
    // and would leave earlier pointers dangling. Writing i + 1 < size() also keeps an empty page
    // from wrapping around; the last record keeps its null.
    for (size_t i = 0; i + 1 < records.size(); ++i) records[i].next = &records[i + 1];
  }
  // A page without blocks gives a null list, the same input the refusal test below passes on
  // purpose.
  _recblock* head() { return records.empty() ? nullptr : records.data(); }
  std::vector<_recblock> records;
};

// A code holds the first byte of a double-byte character in its low half and the second in its
// high half. 0xA1B0 becomes the bytes B0 A1, which code page 949 reads as 가; codes below 0x80 are
// one ASCII byte.
QString Decode(uint16_t code, unsigned codePage) {
  std::string bytes;
  if (code < 0x80) {
    bytes.push_back(static_cast<char>(code));
  } else {
    bytes.push_back(static_cast<char>(code & 0xFF));
    bytes.push_back(static_cast<char>(code >> 8));
  }
  const std::u16string w = win::ToUtf16(bytes, codePage);
  return QString::fromUtf16(w.data(), static_cast<int>(w.size()));
}

// The text of a result region, lines joined by '\n'.
QString RegionText(const _regioninfo* r, unsigned codePage) {
  // Only codes[0], the first candidate of a character, goes into the text. Its spaces are those
  // that stand before it.
  QString out;
  for (const ResultLine* l = r->first; l != nullptr; l = l->next) {
    if (l != r->first) out += '\n';
    for (const ResultChar* c = l->first; c != nullptr; c = c->next) {
      out += QString(c->spaces, ' ');
      out += Decode(c->codes[0], codePage);
    }
  }
  return out;
}

// Uses the same separator as RegionText, so that line breaks weigh the same on both sides of the
// comparison.
QString Joined(const std::vector<QString>& lines) {
  QString s;
  for (const auto& l : lines) s += (s.isEmpty() ? "" : "\n") + l;
  return s;
}

// Hides the differing names and parameters of the engines behind one shape, so that CheckCjkPage
// can drive each of them. The free functions belong to the engine that made the lists and must not
// be mixed.
struct CjkEngine {
  std::function<_seg_regioninfo*(HGLOBAL, short, short, _recblock*)> seg;
  std::function<_regioninfo*(_seg_regioninfo*, HGLOBAL, short, short)> recog;
  std::function<void(_seg_regioninfo*)> freeSeg;
  std::function<void(_regioninfo*)> freeResult;
  unsigned codePage;
};

// A writable array because the engines take a plain char pointer. The folder does not exist, and
// the tests still expect pages to be read with it.
char kFolder[] = "/nonexistent/";

// The flag, letter and code page have to agree: the cases below use 'G' with 936 for simplified
// and 'B' with 950 for traditional. A wrong code page would decode good results into other
// characters and raise the error rate.
CjkEngine Chinese(bool traditional, char letter, unsigned codePage) {
  return {[](HGLOBAL h, short w, short ht, _recblock* b) { return TQ_CHN40_SegImg(h, w, ht, b, kFolder); },
          [=](_seg_regioninfo* s, HGLOBAL h, short w, short ht) {
            // The letter and flag are captured by value because this function outlives the call
            // that makes it.
            return TQ_CHN40_Recog(s, h, w, ht, kFolder, letter, traditional ? 1 : 0, 0, nullptr, nullptr);
          },
          TQ_CHN40_FreeSegInfo, TQ_CHN40_FreeRgnInfo, codePage};
}

// The results are decoded as code page 932, and the letter and flag the Chinese engine needs are
// passed as zero.
CjkEngine Japanese() {
  return {[](HGLOBAL h, short w, short ht, _recblock* b) { return TQ_JPN40_SegImg(h, w, ht, b, kFolder); },
          [](_seg_regioninfo* s, HGLOBAL h, short w, short ht) {
            return TQ_JPN40_Recog(s, h, w, ht, kFolder, 0, 0, 0, nullptr, nullptr);
          },
          TQ_JPN40_FreeSegInfo, TQ_JPN40_FREERGNINFO, 932};
}

CjkEngine Korean() {
  return {[](HGLOBAL h, short w, short ht, _recblock* b) { return TQ_KR40_SegImg(h, w, ht, b, kFolder); },
          [](_seg_regioninfo* s, HGLOBAL h, short w, short ht) {
            return TQ_KR40_Recog(s, h, w, ht, kFolder, 0, 0, 0, nullptr, nullptr);
          },
          TQ_KR40_FreeSegInfo, TQ_KR40_FREERGNINFO, 949};
}

struct CjkCase {
  const char* name;
  Script script;
  bool vertical;
  std::function<CjkEngine()> engine;
  double maxErrorRate;
  int rounds = 1;  // pages read one after the other
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const CjkCase& c, std::ostream* os) { *os << c.name; }

// Reads `page` through `engine` and checks every region against its block.
void CheckCjkPage(const CjkCase& c, const textpages::TextPage& page) {
  // Recognition takes the regions of the segmentation together with the same picture and size, so
  // the order is segment, recognise, compare, free.
  CjkEngine engine = c.engine();
  PackedHandle image(page.image);
  BlockList blocks(page);
  _seg_regioninfo* seg = engine.seg(image.handle.get(), image.Width(), image.Height(), blocks.head());
  ASSERT_NE(seg, nullptr);
  _regioninfo* result = engine.recog(seg, image.handle.get(), image.Width(), image.Height());
  ASSERT_NE(result, nullptr);

  // Both lists are walked in step with the page's blocks, while seg and result keep the heads for
  // freeing.
  const _seg_regioninfo* s = seg;
  const _regioninfo* r = result;
  // Counted over all blocks of the page. The check after the loop asks for six sure characters in
  // ten, so 100 characters need at least 60.
  int sure = 0, characters = 0;
  for (size_t i = 0; i < page.blocks.size(); ++i) {
    SCOPED_TRACE("block " + std::to_string(i));
    // These two stop the check before a list that is too short is dereferenced.
    ASSERT_NE(s, nullptr);
    ASSERT_NE(r, nullptr);
    const auto& block = page.blocks[i];
    // The segmentation's line count is the result's, so that ocrcore's
    // line counts and the result text agree.
    EXPECT_EQ(s->lineCount, r->lineCount);
    // Bit 0 of the flags marks a region read as vertical.
    EXPECT_EQ((r->flags & 1) != 0, block.vertical);
    // A block without text must still come back as a region, with no lines, or each later region
    // would be compared with the wrong block.
    if (block.lines.empty()) {
      EXPECT_EQ(r->lineCount, 0);
    } else {
      EXPECT_EQ(r->lineCount, static_cast<int>(block.lines.size()));
      const QString got = RegionText(r, engine.codePage);
      const double cer = textpages::CharacterErrorRate(got, Joined(block.lines));
      std::printf("[%s] block %zu character error rate %.3f\n%s\n", c.name, i, cer,
                  got.toUtf8().constData());
      EXPECT_LE(cer, c.maxErrorRate);
      // Korean words keep their spaces (Tesseract finds a few more);
      // Chinese and Japanese text runs on.
      const int spaces = static_cast<int>(Joined(block.lines).count(' '));
      // One stray space is let through in text that has none. For spaced text at least four fifths
      // must be found: with 20 spaces, 16 pass (16 * 5 = 80 against 20 * 4 = 80) and 15 do not.
      if (spaces == 0) {
        EXPECT_LE(got.count(' '), 1);
      } else {
        EXPECT_GE(got.count(' ') * 5, spaces * 4);
      }
    }
    for (const ResultLine* l = r->first; l != nullptr; l = l->next) {
      int n = 0;
      // n counts the characters actually linked, to be held against the line's own charCount
      // below.
      for (const ResultChar* ch = l->first; ch != nullptr; ch = ch->next, ++n) {
        EXPECT_GE(ch->candidateCount, 1);
        EXPECT_LE(ch->candidateCount, 10);
        EXPECT_NE(ch->codes[0], 0);
        EXPECT_LE(ch->left, ch->right);
        EXPECT_LE(ch->top, ch->bottom);
        ++characters;
        // A smaller distance means a surer reading.
        if (ch->distance <= 80) ++sure;
      }
      EXPECT_EQ(n, l->charCount);
    }
    s = s->next;
    r = r->next;
  }
  // Both lists must end exactly with the last block; a region too many fails here.
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(r, nullptr);
  // Clean print reads mostly as sure ('A').
  EXPECT_GE(sure * 10, characters * 6) << sure << " of " << characters;
  engine.freeResult(result);
  engine.freeSeg(seg);
}

class CjkPages : public testing::TestWithParam<CjkCase> {};

TEST_P(CjkPages, CharactersMatchTheRenderedText) {
  const CjkCase& c = GetParam();
  const textpages::TextPage page = c.vertical
                                       ? textpages::VerticalPage(c.script, 900, 1100, 4)
                                       : textpages::HorizontalPage(c.script, 1400, 1300, 2, 3, true);
  // Each round packs the picture and builds the lists anew, so whatever carries over to the next
  // round is state kept inside the engine.
  for (int i = 0; i < c.rounds; ++i) CheckCjkPage(c, page);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, CjkPages,
    testing::Values(
        CjkCase{"simplified", Script::Simplified, false, [] { return Chinese(false, 'G', 936); }, 0.1},
        // The segmentation reads with the last recognition's model: the
        // first traditional page is read again line by line, the second
        // is read once.
        CjkCase{"traditional", Script::Traditional, false, [] { return Chinese(true, 'B', 950); }, 0.1, 2},
        CjkCase{"vertical traditional", Script::Traditional, true, [] { return Chinese(true, 'B', 950); }, 0.15, 2},
        CjkCase{"japanese", Script::Japanese, false, Japanese, 0.1},
        CjkCase{"korean", Script::Korean, false, Korean, 0.1},
        CjkCase{"vertical japanese", Script::Japanese, true, Japanese, 0.15}),
    [](const auto& info) {
      // GoogleTest allows only letters, digits and underscores in these names, so "vertical
      // japanese" becomes "vertical_japanese".
      std::string n = info.param.name;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

TEST(Westrec, WordsMatchTheRenderedText) {
  const textpages::TextPage page = textpages::HorizontalPage(Script::English, 1400, 1300, 2, 3, true);
  const testpages::PackedPage packed = testpages::Pack(page.image);
  std::vector<_recblockeng> blocks;
  // These records hold 16-bit sides in the order top, bottom, left, right, unlike the ones for the
  // CJK engines.
  for (const auto& b : page.blocks)
    blocks.push_back({static_cast<int16_t>(b.box.top()), static_cast<int16_t>(b.box.bottom()),
                      static_cast<int16_t>(b.box.left()), static_cast<int16_t>(b.box.right()), nullptr});
  for (size_t i = 0; i + 1 < blocks.size(); ++i) blocks[i].next = &blocks[i + 1];
  // The engine takes a pointer it could write through, while the packed page is const, so it gets
  // a copy.
  std::vector<uint8_t> bits = packed.bits;
  _regioninfoeng* result = TQ_WESTREC_RECOGIMG_ENGSTR(bits.data(), static_cast<short>(packed.width),
                                                      static_cast<short>(packed.height),
                                                      blocks.data(), nullptr, nullptr);
  ASSERT_NE(result, nullptr);
  const _regioninfoeng* r = result;
  // The region advances in the loop header, so that the continue for a blank block still keeps
  // regions and blocks in step.
  for (size_t i = 0; i < page.blocks.size(); ++i, r = r->next) {
    SCOPED_TRACE("block " + std::to_string(i));
    ASSERT_NE(r, nullptr);
    const auto& want = page.blocks[i].lines;
    EXPECT_EQ(r->lineCount, static_cast<int>(want.size()));
    QString got;
    for (const ResultLineEng* l = r->first; l != nullptr; l = l->next) {
      if (l != r->first) got += '\n';
      EXPECT_LE(l->left, l->right);
      // English results have one level more than the CJK ones: lines hold words, and words hold
      // characters. The spaces are counted per word.
      for (const ResultWordEng* w = l->first; w != nullptr; w = w->next) {
        got += QString(w->spaces, ' ');
        int n = 0;
        for (const ResultCharEng* c = w->first; c != nullptr; c = c->next, ++n) {
          EXPECT_LT(c->codes[0], 0x80);  // ASCII only
          EXPECT_GE(c->candidateCount, 1);
          // Plain ASCII needs no code page, so the code is taken as the character itself.
          got += QChar(c->codes[0]);
        }
        EXPECT_EQ(n, w->charCount);
      }
    }
    if (want.empty()) continue;
    const double cer = textpages::CharacterErrorRate(got, Joined(want));
    std::printf("[english] block %zu character error rate %.3f\n%s\n", i, cer, got.toUtf8().constData());
    EXPECT_LE(cer, 0.05);
    // Words keep their spaces.
    EXPECT_EQ(got.count(' '), Joined(want).count(' '));
  }
  EXPECT_EQ(r, nullptr);
  TQ_WESTREC_FREERGNINFO_ENGSTR(result);
}

TEST(LineEngines, RefuseWhatTheyCannotRead) {
  const textpages::TextPage page = textpages::HorizontalPage(Script::Simplified, 600, 300, 1, 1);
  PackedHandle image(page.image);
  BlockList blocks(page);
  // No image, an image smaller than its size says, no blocks.
  EXPECT_EQ(TQ_CHN40_SegImg(nullptr, image.Width(), image.Height(), blocks.head(), kFolder), nullptr);
  // Twice the height asks for twice the rows the handle holds, which the engine has to notice from
  // the size of the memory block.
  EXPECT_EQ(TQ_KR40_SegImg(image.handle.get(), image.Width(), static_cast<short>(image.Height() * 2),
                           blocks.head(), kFolder),
            nullptr);
  EXPECT_EQ(TQ_JPN40_SegImg(image.handle.get(), image.Width(), image.Height(), nullptr, kFolder), nullptr);
  EXPECT_EQ(TQ_CHN40_Recog(nullptr, image.handle.get(), image.Width(), image.Height(), kFolder, 'G', 0,
                           0, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(TQ_WESTREC_RECOGIMG_ENGSTR(nullptr, 100, 100, nullptr, nullptr, nullptr), nullptr);
  // Freeing nothing is harmless.
  TQ_CHN40_FreeSegInfo(nullptr);
  // The tests lean on this too: the one for extreme blocks frees a recognition result without
  // looking at it.
  TQ_CHN40_FreeRgnInfo(nullptr);
  TQ_WESTREC_FREERGNINFO_ENGSTR(nullptr);
}

// Blocks of extreme sides, horizontal and vertical, through each CJK
// segmentation and recognition: no sum of their sides overflows (the
// sanitizer build stops on one) and every region is returned.
TEST(LineEngines, ExtremeBlocksAreReadWithoutOverflow) {
  const textpages::TextPage page = textpages::HorizontalPage(Script::Simplified, 600, 300, 1, 1);
  PackedHandle image(page.image);
  constexpr int kMin = INT_MIN, kMax = INT_MAX;
  // The first two records span the whole int range, where right minus left is 4294967295 and fits
  // no int. The third has its sides swapped. The last two sit on the limits, where one step
  // further, right + 1 or top - 1, would already overflow.
  std::vector<_recblock> records = {{0, kMin, kMin, kMax, kMax, nullptr}, {1, kMin, kMin, kMax, kMax, nullptr},
                                    {0, kMax, kMax, kMin, kMin, nullptr}, {1, kMax, 0, kMax, 299, nullptr},
                                    {0, 0, kMin, 599, kMin, nullptr}};
  for (size_t i = 0; i + 1 < records.size(); ++i) records[i].next = &records[i + 1];
  using Seg = _seg_regioninfo* (*)(HGLOBAL, short, short, _recblock*, char*);
  // The casts give the functions one common type, which the list needs, and let the pointer be
  // compared below to pick the matching free function.
  for (Seg seg : {Seg(TQ_CHN40_SegImg), Seg(TQ_JPN40_SegImg), Seg(TQ_KR40_SegImg)}) {
    _seg_regioninfo* regions = seg(image.handle.get(), image.Width(), image.Height(), records.data(), kFolder);
    ASSERT_NE(regions, nullptr);
    int count = 0;
    for (const _seg_regioninfo* r = regions; r != nullptr; r = r->next) ++count;
    EXPECT_EQ(count, static_cast<int>(records.size()));
    // Only the Chinese regions go on to recognition here; the others are freed after the count.
    // The result itself is not checked, as the point is that the call runs through without
    // overflow.
    if (seg == Seg(TQ_CHN40_SegImg)) {
      _regioninfo* result = TQ_CHN40_Recog(regions, image.handle.get(), image.Width(), image.Height(), kFolder,
                                           'G', 0, 0, nullptr, nullptr);
      TQ_CHN40_FreeRgnInfo(result);
      TQ_CHN40_FreeSegInfo(regions);
    } else if (seg == Seg(TQ_JPN40_SegImg)) {
      TQ_JPN40_FreeSegInfo(regions);
    } else {
      TQ_KR40_FreeSegInfo(regions);
    }
  }
}

// Init answers nonzero on success, and it must do so again after Term, so Term may not leave the
// engine unusable.
TEST(LineEngines, ChineseEngineStartsAndStopsAgain) {
  char folder[] = "/nonexistent";
  EXPECT_NE(TQ_CHN40_Init(folder), 0);
  TQ_CHN40_Term();
  EXPECT_NE(TQ_CHN40_Init(folder), 0);
}

}  // namespace
