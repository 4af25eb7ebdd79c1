/*
 * Cuts one word out of the line image again and looks for a better split into characters. The
 * rectangle, taken higher when the line metrics suggest lost tops, becomes packed bits, then
 * bytes, then components, a cut cell and a lattice search. These steps share data through
 * run.pass, whose pointers aim at buffers local to the call, so a scope object saves that state
 * before the first write and restores it at every return.
 */
#include "reseg/WordImage.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "BitRect.h"
#include "CellBitmap.h"
#include "Components.h"
#include "PassState.h"
#include "post/CharSlot.h"
#include "reseg/CutCell.h"
#include "reseg/SegmentationSearch.h"

namespace {

constexpr int kNotSet = -2;
// Row 0 counts as unset here, just like -2, so no raise is worked out from a guide line at the top
// edge.
bool IsSet(int line) { return line != 0 && line != kNotSet; }

struct CellFree {
  void operator()(LatinCell* c) const { LatinCell_Free(c); }
};

// The word-image globals for one call, and the word's own top, put back on
// every way out.
class WordImageScope {
 public:
  WordImageScope(LatinRunContext& run, LatinWordCand* word)
      : run_(run), word_(word), top_(word->top), saved_(run.pass) {
    Latin_InitComponentSet(&set);
  }
  // Only the fields listed are put back; other changes made to the pass state during the call
  // stay. The scope is declared before the pixel buffers and so outlives them.
  ~WordImageScope() {
    Latin_FreeComponents(&set);
    LatinPassState& s = run_.pass;
    s.wordImage = saved_.wordImage;
    s.wordImageWidth = saved_.wordImageWidth;
    s.wordComponents = saved_.wordComponents;
    s.wordTopRow = saved_.wordTopRow;
    s.wordBottomRow = saved_.wordBottomRow;
    s.wordXLine = saved_.wordXLine;
    s.wordBaseLine = saved_.wordBaseLine;
    s.cellRowOffset = saved_.cellRowOffset;
    s.cellColumnOffset = saved_.cellColumnOffset;
    s.blockImage = saved_.blockImage;
    s.blockImageBox = saved_.blockImageBox;
    s.blockBox = saved_.blockBox;
    s.asides = saved_.asides;
    std::copy(std::begin(saved_.componentBox), std::end(saved_.componentBox), std::begin(s.componentBox));
    word_->top = top_;
  }
  WordImageScope(const WordImageScope&) = delete;
  WordImageScope& operator=(const WordImageScope&) = delete;

  ComponentSet set;

 private:
  LatinRunContext& run_;
  LatinWordCand* word_;
  int16_t top_;
  LatinPassState saved_;
};

}  // namespace

// With no upper line the new top is 2 * mean - base, one x-height above the mean line: top 40,
// mean 40, base 60 give a raise of 20. A known upper line limits it to row 2 * upper - mean - 1:
// with upper 34 the raise is 13 and the new top 27.
int Latin_WordTopRaise(LatinRunContext& run, const LatinWordCand* word) {
  const LatinZoneGuess& m = run.lineMetrics;
  const int top = word->top;
  if (!IsSet(m.meanLine) || !IsSet(m.baseLine) || (m.seen & kSeenTall) != 0) return 0;
  const bool upperSet = IsSet(m.upperLine);
  // A known upper line must lie above the word's top; without one, the top must be less than a
  // quarter of the x-height away from the mean line.
  if (upperSet ? m.upperLine >= top : 4 * std::abs(m.meanLine - top) >= m.baseLine - m.meanLine) return 0;
  int e = top + m.baseLine - 2 * m.meanLine;
  if (upperSet) e = std::min(e, top - 2 * m.upperLine + m.meanLine + 1);
  e = std::max(e, 0);
  return top - std::max(0, top - e);
}

// Both limits must be exceeded. A 40 x 20 image allows 4 marks and 8 cuts, so 5 marks with 9 cuts
// are refused, while 5 marks with 8 cuts go on.
int Latin_TooManyMarksForShape(int width, int height, int marks, int cuts) {
  const int W = std::max(1, width), H = std::max(1, height);
  return marks > std::max(2 * H / W, 2 * W / H) && cuts > std::max(4 * H / W, 4 * W / H) ? 1 : 0;
}

int Latin_ResegmentWordImage(LatinRunContext& run, LatinWordCand* word, LatinChar* charBuffer, const uint8_t* lineImage,
                             int lineWidth) {
  const int top = word->top, bottom = word->bottom, left = word->left, right = word->right;
  const int bytesPerRow = (lineWidth + 7) / 8;
  const int w = right - left + 1, plainHeight = bottom - top + 1;
  if (lineImage == nullptr || w < 1 || plainHeight < 1 || left < 0 || right >= lineWidth) return 0;
  const int raise = Latin_WordTopRaise(run, word);
  const int newTop = top - raise, h = bottom - newTop + 1;

  WordImageScope scope(run, word);
  ComponentSet& set = scope.set;
  std::vector<uint8_t> bits(static_cast<size_t>(Latin_BytesPerRow(w)) * static_cast<size_t>(h), 0);
  Latin_RectToBits(lineImage, bytesPerRow, Latin_PackPair(newTop, bottom), Latin_PackPair(left, right), bits.data());
  std::vector<uint8_t> bytes = Latin_BitsToBytes(bits.data(), w, h);
  std::vector<uint8_t> work(static_cast<size_t>(w) * static_cast<size_t>(h), 0);

  LatinPassState& st = run.pass;
  st.wordImage = st.blockImage = bytes.data();
  st.wordImageWidth = w;
  st.blockImageBox = {0, 0, static_cast<int16_t>(w - 1), static_cast<int16_t>(plainHeight - 1)};
  st.blockBox = {static_cast<int16_t>(left), static_cast<int16_t>(newTop), static_cast<int16_t>(right),
                 static_cast<int16_t>(bottom)};
  st.wordTopRow = 0;
  st.wordBottomRow = static_cast<int16_t>(plainHeight - 1);
  st.wordXLine = st.wordBaseLine = -1;
  st.cellRowOffset = static_cast<int16_t>(newTop);  // cells of the word image in line coordinates
  st.cellColumnOffset = static_cast<int16_t>(left);

  if (Latin_BuildComponents(run, &set, bits.data(), w, h, plainHeight / 4 + 1, raise) == 0 || set.components.empty())
    return 0;
  if (raise > 0) {
    const LatinZoneGuess& m = run.lineMetrics;
    // The set-aside marks the raise took in from the line above go.
    Latin_DropSmallComponents(&set.asides, raise, (m.baseLine - m.meanLine) / 2);
    // The cut cell is built from the word, whose top must then agree with the raised image.
    word->top = static_cast<int16_t>(newTop);
  }

  st.componentBox[0] = set.box.top;
  st.componentBox[1] = set.box.bottom;
  st.componentBox[2] = set.extra[0];
  st.componentBox[3] = set.extra[1];
  st.asides = st.wordComponents = &set.asides;
  // Declared after the scope, so the cell is freed before the component set it was built from.
  std::unique_ptr<LatinCell, CellFree> cell(Latin_BuildCutCell(run, &set, word, work.data()));
  if (cell == nullptr) return 0;

  const int cuts = cell->cutPaths != nullptr ? static_cast<int>(cell->cutPaths->size()) : 0;
  if (cell->cutPaths != nullptr && Latin_TooManyMarksForShape(set.width, set.height, Latin_Size(set.asides), cuts) != 0)
    return 0;
  return Latin_SearchSegmentation(run, charBuffer, cell.get());
}
