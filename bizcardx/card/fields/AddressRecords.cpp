// Address records: the block of address lines a line belongs to, whether
// it is an address at all, and its lines joined into one record with one
// piece per line.
#include <algorithm>
#include <vector>

#include "bizcardx/Card50.h"
#include "fields/AddressRecords.h"
#include "fields/LineChecks.h"
#include "fields/RecordWriting.h"
#include "fields/Scoring.h"
#include "fields/TextCoding.h"

namespace {

// Turns a line typed as an address into a record that also takes in its neighbours.
// Field_BuildAddress has Field_GatherAddressBlock climb to the top of the block, walk down again
// and cut at wide gaps; it then refuses blocks that hold too little text and lets Joiner collect
// the characters before they are written to the record. The line types in the context are the
// shared state: each line that is used or refused gets type -1, which keeps it out of blocks
// gathered later.
enum Direction { kLeft, kRight, kAbove, kBelow };

const FieldLine& LineAt(const FieldContext& ctx, int k) { return ctx.lines[static_cast<size_t>(k)]; }

// Two neighbouring Chinese lines of 16 or more wide characters each are not put in one block; both
// the climb and the walk stop between them.
bool LongChinese(const FieldLine& a, const FieldLine& b) {
  return a.chineseLine && b.chineseLine && a.wideCount > 15 && b.wideCount > 15;
}

// The first neighbour in d that is an address line of from's kind.
int NextAddress(const FieldContext& ctx, int from, int d) {
  const FieldLine& l = LineAt(ctx, from);
  for (int j = 0; j < l.neighbourCount[d]; ++j) {
    const int k = l.neighbours[d][j];
    const FieldLine& n = LineAt(ctx, k);
    // Lines already used have type -1 and are passed over here, so the search may settle on a
    // neighbour further down the list.
    if (n.type == kFieldAddress && n.chineseLine == l.chineseLine) return k;
  }
  return -1;
}

// Mean bottom of the line's letters (double-byte characters on a Chinese
// line), or its box bottom.
int LetterBottom(const FieldContext& ctx, const FieldLine& l) {
  int sum = 0, count = 0;
  for (int i = 0; i < l.charCount; ++i) {
    const int at = l.firstChar + i;
    const uint8_t* c = ctx.codes + 2 * at;
    if (l.chineseLine ? !Field_IsWide(c) : !Field_IsLetter(Field_Byte(c))) continue;
    sum += ctx.charBoxes[at].top + ctx.charBoxes[at].height;
    ++count;
  }
  // The mean is rounded to the nearest whole number: bottoms 150 and 151 give (602 + 2) / 4 = 151.
  return count == 0 ? l.box.bottom : (2 * sum + count) / (2 * count);
}

// Rebuilds the block from top, following the first matching neighbour in direction down. It ends
// at a line with a negative address score, a line in number form or one already in the block; that
// last test and the step limit keep neighbours that point back at each other from looping. The top
// line itself is taken without these tests.
void Walk(const FieldContext& ctx, AddressBlock* block, int top, int down) {
  block->count = 0;
  block->lines[block->count++] = static_cast<int16_t>(top);
  int total = Field_SpacedLength(LineAt(ctx, top));
  for (int cur = top, steps = 0; steps < ctx.lineCount && block->count < kMaxBuiltLines; ++steps) {
    const int next = NextAddress(ctx, cur, down);
    if (next < 0 || LineAt(ctx, next).hitScoreSum[kFieldAddress] < 0 || Field_NumberForm(LineAt(ctx, next))) break;
    if (std::find(block->lines, block->lines + block->count, next) != block->lines + block->count) break;
    total += Field_SpacedLength(LineAt(ctx, next));
    // The length is tested before the line is added: 100 and 90 make 190 and stay, and a further
    // 50 would make 240, so that line is left out.
    if (total > 235 || LongChinese(LineAt(ctx, cur), LineAt(ctx, next))) break;
    block->lines[block->count++] = static_cast<int16_t>(next);
    cur = next;
  }
}

bool Holds(const AddressBlock& b, int line) {
  return std::find(b.lines, b.lines + b.count, line) != b.lines + b.count;
}

}  // namespace

int Field_GatherAddressBlock(const FieldContext& ctx, int line, AddressBlock* block) {
  block->count = 0;
  if (line < 0 || line >= ctx.lineCount) return 0;
  const FieldLine& start = LineAt(ctx, line);
  // Vertical lines follow each other from right to left, so the line before is the right neighbour
  // and the line after is the left one.
  const int up = start.vertical ? kRight : kAbove;
  const int down = start.vertical ? kLeft : kBelow;
  int top = line;
  // A starting line with a negative address score does not climb; its block begins at the line
  // itself.
  if (start.hitScoreSum[kFieldAddress] >= 0) {
    for (int steps = 0; steps < ctx.lineCount; ++steps) {
      const int next = NextAddress(ctx, top, up);
      if (next < 0 || next == line || LongChinese(LineAt(ctx, top), LineAt(ctx, next))) break;
      top = next;
      const FieldLine& t = LineAt(ctx, top);
      if (t.hitScoreSum[kFieldAddress] < 0 || t.neighbourCount[up] == 0) break;
    }
  }
  Walk(ctx, block, top, down);
  // A walk that stopped short of the starting line: its block starts there.
  if (!Holds(*block, line)) Walk(ctx, block, line, down);
  if (start.vertical) return block->count;
  if (block->count > 1) {
    int gaps[kMaxBuiltLines];
    int G = ctx.imageHeight;
    for (int i = 0; i + 1 < block->count; ++i) {
      const FieldLine& upper = LineAt(ctx, block->lines[i]);
      // A gap counts as at least 3, so touching or overlapping boxes cannot bring the threshold
      // down to zero or below.
      gaps[i] = std::max(3, LineAt(ctx, block->lines[i + 1]).box.top - LetterBottom(ctx, upper));
      G = std::min(G, gaps[i]);
    }
    // The threshold follows the smallest gap G and always exceeds it. Gaps 8, 9 and 22 give G = 8
    // and a threshold of 20, so the block splits after its third line: a starting line among the
    // first three keeps those, and the fourth as starting line stands alone.
    const int threshold = G < 5 ? 3 * G : G < 10 ? 2 * G + G / 2 : G < 25 ? 2 * G : G + G / 2;
    for (int i = 0; i + 1 < block->count; ++i) {
      if (gaps[i] < threshold) continue;
      // The paragraph holding the starting line is the block.
      const int at = static_cast<int>(std::find(block->lines, block->lines + block->count, line) - block->lines);
      if (at <= i) {
        block->count = i + 1;
      } else {
        std::copy(block->lines + i + 1, block->lines + block->count, block->lines);
        block->count -= i + 1;
      }
      break;
    }
  }
  // A lone horizontal line may be one half of a printed row, so an address to its right joins when
  // the space between them is at most one text height.
  if (block->count == 1 && start.neighbourCount[kRight] > 0) {
    const int r = start.neighbours[kRight][0];
    const FieldLine& l = LineAt(ctx, r);
    if (l.type == kFieldAddress && l.hitScoreSum[kFieldAddress] >= 0 &&
        l.box.left - start.box.right <= start.textHeight)
      block->lines[block->count++] = static_cast<int16_t>(r);
  }
  return block->count;
}

namespace {

bool NameOrTitleAbove(const FieldContext& ctx, const FieldLine& l, bool department) {
  if (l.neighbourCount[kAbove] == 0) return false;
  const int t = LineAt(ctx, l.neighbours[kAbove][0]).type;
  return t == kFieldName || t == kFieldTitle || (department && t == kFieldDepartment);
}

// Decides whether a block of one line holds enough to be an address. A line of mostly digits is
// refused, and so is a short one close under a name or title; the limits differ by script because
// a wide character counts for more than a letter.
bool AcceptOneLine(const FieldContext& ctx, const FieldLine& l) {
  const int h = l.hitScoreSum[kFieldAddress];
  if (l.chineseLine) {
    if (l.charCount < 7 || l.digitCount + l.wideCount < 7) return false;
    if (l.digitCount >= 8 && l.letterCount <= 9 && l.wideCount <= 4) return false;
    return !(!l.vertical && h <= 511 && l.wideCount <= 7 && NameOrTitleAbove(ctx, l, true));
  }
  if (l.charCount <= 7 || (l.digitCount + l.letterCount <= 15 && l.gapCount <= 1)) return false;
  if (h >= 0 && h <= 511 && l.digitCount > 17) return false;
  if (l.digitCount >= 8 && l.letterCount <= 9) return false;
  // A Latin line of 28 characters or more passes here. One of 8 to 27 must not stand under a name
  // or title, and needs a negative score or a place in the lower half of the card.
  if (l.charCount > 27) return true;
  if (NameOrTitleAbove(ctx, l, false)) return false;
  int tildes = 0;
  for (int i = 0; i < l.charCount; ++i) tildes += ctx.codes[2 * (l.firstChar + i)] == '~';
  const bool lower = l.box.bottom >= (ctx.cardRect.top + ctx.cardRect.bottom) / 2;
  return (h < 0 || lower) && tildes <= 2;
}

// One character of the joined text in both codings.
struct JoinedChar {
  uint8_t code[2], alt[2], cls;
  CharBox box;
};
// Added commas and spaces were not read from the card, so their box holds -1 throughout.
constexpr CharBox kSeparatorBox{-1, -1, -1, -1, -1};

class Joiner {
 public:
  explicit Joiner(const FieldContext& ctx) : ctx_(ctx) { text_.reserve(kMaxRecordChars); }

  // Appends the line; false (nothing appended) when it does not fit.
  bool Add(const FieldLine& l, bool first) {
    // The length before the line is kept so that Undo also removes the separators put in ahead of
    // it.
    const size_t mark = text_.size();
    // Separators go between two lines that are both not Chinese: "12 High St" and "London" give
    // "12 High St, London", while "12 High St." gets just the space. Where either line is Chinese
    // the texts meet directly.
    if (!first && !prevChinese_ && !l.chineseLine) {
      if (prevAlnum_ && !Separator(',')) return Undo(mark);
      if (!Separator(' ')) return Undo(mark);
    }
    if (l.gapCount == 0) {
      if (text_.size() + static_cast<size_t>(l.charCount) > kMaxRecordChars) return Undo(mark);
      for (int i = 0; i < l.charCount; ++i) Char(l.firstChar + i);
    } else {
      int gap = 1;
      for (int i = 0; i < l.charCount; ++i) {
        if (text_.size() >= kMaxRecordChars) return Undo(mark);
        const int at = l.firstChar + i;
        Char(at);
        if (i + 1 >= l.charCount) continue;
        while (gap <= l.gapCount && l.gapTable[gap] - gap < i) ++gap;
        // Entries of gapTable count from 1 and include the gaps before them, so taking off the
        // gap's own number gives the character in front of it. For "No 5 A" the entries are 2 and
        // 4, and the spaces fall after characters 1 and 2.
        const bool atGap = gap <= l.gapCount && l.gapTable[gap] - gap == i;
        if (atGap) ++gap;
        // A gap and a punctuation mark at the same place give one space, not two.
        if ((atGap || SpaceAfterPunctuation(at)) && !Separator(' ')) return Undo(mark);
      }
    }
    const uint8_t last = l.charCount > 0 ? Field_Byte(ctx_.codes + 2 * (l.firstChar + l.charCount - 1)) : 0;
    prevAlnum_ = Field_IsLetter(last) || Field_IsDigit(last);
    prevChinese_ = l.chineseLine;
    return true;
  }

  void WriteTo(FieldRecord* r) const {
    const bool alt = ctx_.traditional;
    RecordTerminate(*r, 0);
    for (const JoinedChar& c : text_) {
      const uint8_t* code = alt ? c.alt : c.code;
      RecordAppend(*r, code[0], code[1], c.cls, c.box);
    }
  }

 private:
  bool Undo(size_t mark) {
    text_.resize(mark);
    return false;
  }
  void Char(int at) {
    text_.push_back({{ctx_.codes[2 * at], ctx_.codes[2 * at + 1]},
                     {ctx_.altCodes[2 * at], ctx_.altCodes[2 * at + 1]},
                     ctx_.classes[at],
                     ctx_.charBoxes[at]});
  }
  // Separators need room for one more character after them.
  bool Separator(uint8_t b) {
    if (text_.size() > kMaxRecordChars - 2) return false;
    text_.push_back({{b, 0}, {b, 0}, 'A', kSeparatorBox});
    return true;
  }
  // A '.' or ',' followed by neither, except a '.' between capitals.
  bool SpaceAfterPunctuation(int at) const {
    const uint8_t c = Field_Byte(ctx_.codes + 2 * at);
    const uint8_t next = Field_Byte(ctx_.codes + 2 * (at + 1));
    if ((c != '.' && c != ',') || next == '.' || next == ',') return false;
    // "P.O" stays closed, while "St.Paul" becomes "St. Paul" because a small letter stands before
    // the dot.
    if (c == '.' && at > 0) {
      const uint8_t before = Field_Byte(ctx_.codes + 2 * (at - 1));
      if (before >= 'A' && before <= 'Z' && next >= 'A' && next <= 'Z') return false;
    }
    return true;
  }

  const FieldContext& ctx_;
  std::vector<JoinedChar> text_;
  bool prevAlnum_ = false;
  bool prevChinese_ = false;
};

}  // namespace

int32_t Field_BuildAddress(FieldRecord* record, FieldContext& ctx, FieldLine& line) {
  if (record == nullptr || !Field_ContextUsable(&ctx)) return kCardBadArgument;
  // The index comes from the line's address, so line must be an element of ctx.lines and not a
  // copy.
  const int index = static_cast<int>(&line - ctx.lines.data());
  if (index < 0 || index >= ctx.lineCount) return kCardBadArgument;
  record->type = kFieldAddress;
  record->vertical = line.vertical;
  record->pieceCount = 0;
  // The box starts inside out, so the first line joined sets all four sides.
  record->box = CardBox{ctx.imageWidth, ctx.imageHeight, 0, 0};
  RecordTerminate(*record, 0);
  AddressBlock block;
  Field_GatherAddressBlock(ctx, index, &block);
  const FieldLine& first = LineAt(ctx, block.lines[0]);
  if (block.count == 1) {
    // A refusal also returns 0; the caller can tell it by a pieceCount of 0.
    if (!AcceptOneLine(ctx, first)) {
      ctx.lines[static_cast<size_t>(block.lines[0])].type = -1;
      return 0;
    }
  } else {
    int chars = 0;
    for (int i = 0; i < block.count; ++i) chars += LineAt(ctx, block.lines[i]).charCount;
    if (first.chineseLine ? chars <= 5 : chars < 10) {
      for (int i = 0; i < block.count; ++i) ctx.lines[static_cast<size_t>(block.lines[i])].type = -1;
      return 0;
    }
  }
  Joiner joiner(ctx);
  for (int i = 0; i < block.count; ++i) {
    FieldLine& l = ctx.lines[static_cast<size_t>(block.lines[i])];
    // A line that no longer fits keeps its type and starts a record of its own.
    if (!joiner.Add(l, i == 0)) {
      if (i == 0) l.type = -1;  // too long for any record
      break;
    }
    // Cleared as soon as the line is in the text, so that no later record takes it again.
    l.type = -1;
    CardBox& b = record->box;
    b.left = std::min(b.left, l.box.left);
    b.top = std::min(b.top, l.box.top);
    b.right = std::max(b.right, l.box.right);
    b.bottom = std::max(b.bottom, l.box.bottom);
    record->pieces[record->pieceCount++] = l.box;
  }
  joiner.WriteTo(record);
  return 0;
}
