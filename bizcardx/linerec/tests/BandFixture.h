// A drawn region and scripted glyph readings keyed by column span, for the
// tests of the Chinese recogniser's segmentation, rescoring and corrections.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "linerec/LineRecognition.h"
#include "linerec/chinese/BandState.h"
#include "linerec/chinese/ClassOfText.h"
#include "linerec/chinese/ClassTables.h"
#include "linerec/chinese/RegionRecognition.h"
#include "linerec/chinese/SegmentSearch.h"

namespace linerectest {

// Tests draw ink into a one-bit bitmap and push readings onto a shared script, and SetUp swaps the
// span reader table for functions that look a span up in that script instead of classifying its
// pixels. Profiled hands the bitmap to the band and runs the profile steps, Place fills the band's
// records directly, and Read runs the region recogniser on the same bits. Region comes first,
// since it sizes the bitmap that the drawing calls index.
struct ScriptedReading {
  int x0, x1;
  CandidateSet cs;
  bool symbol;
  int y0 = -1;        // any rows
  int unturned = -1;  // either glyph of vertical text
};

// The readers are plain function pointers with no fixture argument, so the script has to be
// reachable globally.
inline std::vector<ScriptedReading>& Script() {
  static std::vector<ScriptedReading> s;
  return s;
}

// Candidates: c first at distance, then others each 40 farther.
inline CandidateSet Reading(char16_t c, int distance) {
  static const char16_t kOthers[] = u"的是了在有和人这";
  CandidateSet cs{};
  for (int k = 0; k < 10; ++k) {
    // The eight fillers wrap, so candidate 9 repeats the code of candidate 1; at distance 100 the
    // list runs 100, 140, up to 460.
    const uint16_t code = k == 0 ? Card_ClassOfChar(c) : Card_ClassOfChar(kOthers[(k - 1) % 8]);
    cs.codes[k] = cs.rawCodes[k] = code;
    cs.distances[k] = static_cast<uint16_t>(distance + 40 * k);
  }
  return cs;
}

// Each edge may be off by one pixel, and the earliest matching entry wins. The pointer goes into
// the script's vector, so a later Say can invalidate it.
inline const ScriptedReading* Find(int x0, int x1, bool symbol, int y0, bool unturned = false) {
  for (const ScriptedReading& r : Script())
    if (r.symbol == symbol && std::abs(r.x0 - x0) <= 1 && std::abs(r.x1 - x1) <= 1 &&
        (r.y0 < 0 || std::abs(r.y0 - y0) <= 1) && (r.unturned < 0 || r.unturned == unturned))
      return &r;
  return nullptr;
}

inline bool ScriptPrepare(ChineseBandState&, int, int, int, int, bool) { return true; }
inline void ScriptHanzi(ChineseBandState&, int x0, int x1, int y0, int, bool unturned, CandidateSet* out) {
  const ScriptedReading* r = Find(x0, x1, false, y0, unturned);
  *out = r != nullptr ? r->cs : Reading(u'嚷', 2000);
}
inline int ScriptSymbol(ChineseBandState&, int x0, int x1, int y0, int, int, int, int, bool unturned,
                        CandidateSet* out) {
  const ScriptedReading* r = Find(x0, x1, true, y0, unturned);
  // An unscripted span still gets a full list, but one starting at 2000, far behind a reading
  // scripted at 100.
  if (r == nullptr) {
    *out = Reading(u'~', 2000);
    return 0;
  }
  *out = r->cs;
  const uint16_t c = r->cs.codes[0];
  // Class kAsciiFirstClass + 32 gives 33 + 32 = 65, 'A'; a class outside the ASCII range gives 0.
  return c >= kAsciiFirstClass && c <= kAsciiLastClass ? '!' + (c - kAsciiFirstClass) : 0;
}

class BandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(owned_, nullptr);
    // Saved before the overwrite, because the table outlives the test and TearDown puts it back.
    saved_ = Card_SpanReaders();
    Card_SpanReaders() = {&ScriptPrepare, &ScriptHanzi, &ScriptSymbol};
    Script().clear();
  }
  void TearDown() override {
    Card_SpanReaders() = saved_;
    Script().clear();
  }
  // A blank region of w x h.
  void Region(int w, int h) {
    width_ = w;
    height_ = h;
    // Rows are padded to whole bytes: a width of 10 takes 2 bytes a row.
    bits_.assign(static_cast<size_t>((w + 7) / 8) * h, 0);
  }
  void Fill(int x0, int x1, int y0, int y1) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) Set(x, y);
  }
  // The leftmost pixel is the high bit: x = 10 sets 0x20 in the row's second byte. The pixel must
  // lie inside the region.
  void Set(int x, int y) { bits_[y * ((width_ + 7) / 8) + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); }
  static void Say(int x0, int x1, char16_t c, int distance, bool symbol = false, int y0 = -1) {
    Script().push_back({x0, x1, Reading(c, distance), symbol, y0});
  }
  // The band state over the drawn region, profiled.
  ChineseBandState& Profiled(char direction = 'H') {
    ChineseBandState& b = band;
    // The band only borrows the bits, so after another Region call it must be profiled again.
    b.bitmap = bits_.data();
    b.stride = (width_ + 7) / 8;
    b.width = width_;
    b.height = height_;
    b.direction = direction;
    Card_RowProfile(band, height_);
    Card_ColumnInkCounts(band, width_, height_);
    Card_ColumnExtents(band, width_);
    Card_InkColumnRange(band, width_);
    return b;
  }
  // A record of the band with a box and a first character.
  static SegCharResult Record(char16_t c, int left, int width, int distance = 100) {
    SegCharResult r{};
    const CandidateSet cs = Reading(c, distance);
    std::copy_n(cs.codes, 10, r.codes);
    std::copy_n(cs.rawCodes, 10, r.rawCodes);
    std::copy_n(cs.distances, 10, r.distances);
    r.left = static_cast<uint16_t>(left);
    r.width = static_cast<uint16_t>(width);
    r.top = 5;
    r.height = 30;
    r.runCount = 1;
    return r;
  }
  // Records placed in the band's array.
  void Place(std::initializer_list<SegCharResult> records) {
    ChineseBandState& b = band;
    b.recordCount = 0;
    for (const SegCharResult& r : records) b.records[b.recordCount++] = r;
  }
  std::u16string Codes() const {
    std::u16string s;
    for (int k = 0; k < band.recordCount; ++k) s += Char(band.records[k].codes[0]);
    return s;
  }
  // Reads the region; the records' first characters.
  std::u16string Read(char direction = 'H') {
    out_.assign(kSegResultRoom, SegCharResult{});
    count_ = Card_RecogniseChineseRegion(owned_.get(), height_, bits_.data(), width_, out_.data(), direction);
    std::u16string text;
    for (int k = 0; k < count_; ++k) text += Char(out_[k].codes[0]);
    return text;
  }
  static char16_t Char(uint16_t cls) {
    // Searches upwards for a character of the class, so where several share it the lowest code is
    // returned.
    for (char16_t c = 1; c < 0xFFFF; ++c)
      if (Card_ClassOfChar(c) == cls) return c;
    return u'?';
  }

  std::unique_ptr<ChineseBandState> owned_ = Card_MakeBand();
  // Must stay declared after owned_, as members are initialised in declaration order.
  ChineseBandState& band = *owned_;
  int width_ = 0, height_ = 0, count_ = 0;
  std::vector<uint8_t> bits_;
  std::vector<SegCharResult> out_;
  SpanReaderTable saved_{};
};

}  // namespace linerectest
