/*
 * Builds the field context from the recognised characters. A first walk over the lines flags those
 * too short, doubtful or full of symbols as noise, then the characters are copied and one record
 * is made per remaining line. Helpers fill in those records in passes that build on one another:
 * direction and script first, then boxes, heights, spaced text and digit counts. Positions in the
 * context equal those in the recognised buffer, because noise characters are copied too.
 */
#include <algorithm>
#include <new>

#include "fields/ContextInternals.h"
#include "fields/Fields.h"
#include "fields/TextCoding.h"

// Puts each character into exactly one of eight counters. Pairs led by 0xA1, where GBK keeps
// punctuation and symbols, count as others, so a row of such marks cannot pass for Chinese text.
// Without a class array nothing counts as doubtful.
CharClassCounts Card_CountCharClasses(const CharBuffer& result, int first, int n) {
  CharClassCounts c{};
  for (int i = first; i < first + n; ++i) {
    const uint8_t* code = result.codes + 2 * i;
    const bool doubtful = result.classes != nullptr && result.classes[i] == 'D';
    int* kind;
    if (Field_IsWide(code) && code[0] != 0xA1) kind = doubtful ? &c.doubtfulWide : &c.wide;
    else if (!Field_IsWide(code) && Field_IsLetter(code[0])) kind = doubtful ? &c.doubtfulLetters : &c.letters;
    else if (!Field_IsWide(code) && Field_IsDigit(code[0])) kind = doubtful ? &c.doubtfulDigits : &c.digits;
    else kind = doubtful ? &c.doubtfulOthers : &c.others;
    ++*kind;
  }
  return c;
}

// Decides from the counts whether n characters are worth keeping as a line. The tests run from
// short to long, and the share of doubtful characters allowed shrinks with length: at n = 9, 7
// doubtful pass (35 < 36) and 8 fail, while at n = 10, 5 pass (25 < 30) and 6 fail.
bool Card_IsTextLine(int n, const CharClassCounts& c) {
  const int w = c.wide + c.doubtfulWide;
  const int o = c.others + c.doubtfulOthers;
  const int d = c.doubtfulWide + c.doubtfulLetters + c.doubtfulDigits + c.doubtfulOthers;
  if (n < 2) return false;
  // In lines of two or three characters the wide ones must outnumber the rest: 2 of 3 pass, 1 of 2
  // does not. Lines with no wide character skip this test.
  if (n < 4 && w > 0 && n - w >= w) return false;
  if (c.doubtfulWide > 6) return false;
  // Symbols may not reach half of a longer line: of 7 characters, 3 pass (6 < 7) and 4 do not.
  if (n > 6 && 2 * o >= n) return false;
  if (n <= 4 && d == n) return false;
  if (n > 4 && 5 * d >= 4 * n) return false;
  if (n <= 9) return true;
  return 5 * d < 3 * n;
}

int32_t Card_BuildFieldContext(CharBuffer* result, FieldContext* ctx, const CardBox* rect,
                               int16_t width, int16_t height, int32_t language) {
  if (result == nullptr || ctx == nullptr || result->chars == nullptr || result->codes == nullptr)
    return kCardBadArgument;
  ctx->imageWidth = width;
  ctx->traditional = language == 1;
  ctx->imageHeight = height;
  // The box is inclusive, so without a rectangle an image 640 wide gives a right edge of 639.
  ctx->cardRect = rect != nullptr ? *rect : CardBox{0, 0, static_cast<int16_t>(width - 1),
                                                     static_cast<int16_t>(height - 1)};
  ctx->lines.clear();
  ctx->lineCount = 0;
  ctx->splitCount = 0;
  std::fill(std::begin(ctx->splitSources), std::end(ctx->splitSources), -1);
  std::fill(std::begin(ctx->typeCountChinese), std::end(ctx->typeCountChinese), 0);
  std::fill(std::begin(ctx->typeCountLatin), std::end(ctx->typeCountLatin), 0);
  const int limit = std::min<int>(result->count, kContextChars);
  int walked = 0;
  for (;;) {
    const int n = Card_LineLengthAt(*result, walked);
    // A line is taken whole or not at all: one that would cross the 1024-character capacity ends
    // the walk, so the copy below stays inside the context arrays.
    if (n == 0 || walked + n > limit) break;
    const bool text = Card_IsTextLine(n, Card_CountCharClasses(*result, walked, n));
    for (int i = walked; i < walked + n; ++i) {
      // Cleared as well as set, since Card_BuildFieldLines reads this flag later and a leftover
      // value would hide a text line.
      if (text) result->chars[i].flags &= static_cast<uint8_t>(~kCharNoiseLine);
      else result->chars[i].flags |= kCharNoiseLine;
    }
    if (text) ++ctx->lineCount;
    walked += n;
    if (ctx->lineCount >= kMaxBuiltLines) break;
  }
  if (ctx->lineCount == 0) return kCardUnsupported;
  ctx->builtLineCount = ctx->lineCount;
  ctx->charCount = static_cast<int16_t>(walked);
  // Noise lines are copied too. Skipping them would shift later characters, and firstChar would no
  // longer index both the records and the context.
  for (int i = 0; i < walked; ++i) {
    const CharRecord& c = result->chars[i];
    const uint8_t* code = result->codes + 2 * i;
    ctx->codes[2 * i] = ctx->altCodes[2 * i] = code[0];
    ctx->codes[2 * i + 1] = ctx->altCodes[2 * i + 1] = code[1];
    // 0x20 is "no drawn form".
    const uint16_t alt = c.codeWord == 0x20 ? 0 : c.codeWord;
    // A byte followed by 0 keeps its own code in altCodes. For the others a nonzero codeWord is
    // stored low byte first, so 0xB1A1 becomes A1 B1.
    const bool single = code[0] != 0 && code[1] == 0;
    if (!single && alt != 0) {
      ctx->altCodes[2 * i] = static_cast<uint8_t>(alt & 0xFF);
      ctx->altCodes[2 * i + 1] = static_cast<uint8_t>(alt >> 8);
    }
    ctx->classes[i] = result->classes != nullptr ? result->classes[i] : 0;
    ctx->charBoxes[i] = {c.top, c.left, c.width, c.height, static_cast<int16_t>(c.digitCode)};
  }
  return Card_BuildFieldLines(*result, ctx, walked);
}

// Makes one zeroed record per text line plus six spare ones, then fills in the text lines. The try
// covers just this allocation; a bad_alloc from the vectors in Card_TypicalHeight or
// Card_BuildSpacedText passes on to Card_ClassifyFields.
int32_t Card_BuildFieldLines(const CharBuffer& result, FieldContext* ctx, int walked) {
  try {
    ctx->lines.assign(static_cast<size_t>(ctx->lineCount + kSpareLines), FieldLine{});
  } catch (const std::bad_alloc&) {
    return kCardNoMemory;
  }
  int k = 0;
  for (int first = 0; first < walked;) {
    const int n = Card_LineLengthAt(result, first);
    if (n == 0) break;
    // The first record speaks for the whole line, as the walk flags all of a line's records alike.
    // With a noise line of 5 characters followed by a text line, record 0 gets firstChar 5.
    if ((result.chars[first].flags & kCharNoiseLine) == 0 && k < ctx->lineCount) {
      FieldLine& l = ctx->lines[static_cast<size_t>(k++)];
      l.firstChar = static_cast<int16_t>(first);
      l.charCount = static_cast<int16_t>(n);
      // Points into this context's own array, so a copied or moved context would leave its lines
      // pointing at the old one.
      l.text = ctx->codes + 2 * first;
      l.type = -1;
      l.lineMark = -1;
      l.linkedLine = -1;
      l.splitState = 0xFF;
    }
    first += n;
  }
  // The order matters: heights need the direction and the boxes, and the spaced text needs the
  // script, direction and text height.
  Card_MarkVerticalLines(result, ctx);
  Card_MarkChineseLines(ctx);
  Card_LineBoxes(ctx);
  Card_TypicalHeight(ctx);
  Card_BuildSpacedText(result, ctx);
  Card_CountDigits(ctx);
  return 0;
}

void Card_MarkVerticalLines(const CharBuffer& result, FieldContext* ctx) {
  int vertical = 0;
  for (int k = 0; k < ctx->lineCount; ++k) {
    FieldLine& l = ctx->lines[static_cast<size_t>(k)];
    l.vertical = (result.chars[l.firstChar].flags & kCharVerticalLine) != 0 ? 1 : 0;
    vertical += l.vertical;
  }
  ctx->verticalMode = vertical == 0 ? 0 : vertical == ctx->lineCount ? 1 : 2;
}

void Card_MarkChineseLines(FieldContext* ctx) {
  int latin = 0;
  for (int k = 0; k < ctx->lineCount; ++k) {
    FieldLine& l = ctx->lines[static_cast<size_t>(k)];
    l.wideCount = l.letterCount = 0;
    for (int i = l.firstChar; i < l.firstChar + l.charCount; ++i) {
      const uint8_t* c = ctx->codes + 2 * i;
      if (Field_IsWide(c)) ++l.wideCount;
      else if (Field_IsLetter(c[0])) ++l.letterCount;
    }
    // Two wide characters settle it. With a single one, letters may fill at most a quarter of the
    // line, so 8 characters allow 2 letters.
    l.chineseLine = l.charCount > 0 && (l.wideCount >= 2 || (l.wideCount == 1 &&
                                                            l.letterCount <= l.charCount / 4))
                        ? 1 : 0;
    if (l.chineseLine == 0) ++latin;
  }
  // Means at least three Chinese lines, whatever the number of Latin ones. A card with two lines
  // therefore never counts as Chinese.
  ctx->chineseCard = latin < ctx->lineCount - 2 ? 1 : 0;
}

// Joins the character boxes into an inclusive line box: left 10 and width 5 give right 14. The
// starting extremes are always replaced, since a line has at least one character.
void Card_LineBoxes(FieldContext* ctx) {
  for (int k = 0; k < ctx->lineCount; ++k) {
    FieldLine& l = ctx->lines[static_cast<size_t>(k)];
    int left = INT16_MAX, top = INT16_MAX, right = INT16_MIN, bottom = INT16_MIN;
    for (int i = l.firstChar; i < l.firstChar + l.charCount; ++i) {
      const CharBox& b = ctx->charBoxes[i];
      left = std::min<int>(left, b.left);
      top = std::min<int>(top, b.top);
      right = std::max(right, b.left + b.width - 1);
      bottom = std::max(bottom, b.top + b.height - 1);
    }
    l.box = {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
             static_cast<int16_t>(bottom)};
  }
}

// Averages the middle third of the sorted line heights, so one oversized or tiny line hardly moves
// the result on a card with several lines. Needs at least one line, which Card_BuildFieldContext
// ensures by returning early otherwise.
void Card_TypicalHeight(FieldContext* ctx) {
  std::vector<int> heights;
  for (int k = 0; k < ctx->lineCount; ++k) {
    FieldLine& l = ctx->lines[static_cast<size_t>(k)];
    // Height is measured across the reading direction, which for a vertical line is its width.
    // Being a difference of inclusive edges, it is one less than the pixel count.
    l.textHeight = static_cast<int16_t>(l.vertical ? l.box.right - l.box.left
                                                   : l.box.bottom - l.box.top);
    heights.push_back(l.textHeight);
  }
  std::sort(heights.begin(), heights.end());
  if (heights.front() == heights.back()) {
    ctx->typicalHeight = static_cast<int16_t>(heights.front());
    return;
  }
  // With 7 lines a is 2 and b is 5, so sorted heights 2 to 4 are averaged; with 2 lines both
  // count. The range is never empty.
  const int a = ctx->lineCount / 3;
  const int b = ctx->lineCount - a;
  int sum = 0;
  for (int i = a; i < b; ++i) sum += heights[static_cast<size_t>(i)];
  ctx->typicalHeight = static_cast<int16_t>(sum / (b - a));
}

// Writes the line's codes ending in 0, with spaces put into Latin lines only, and notes where they
// fall. For "AB CD" the gap table holds -1, 2, 5, so a word lies strictly between two neighbouring
// entries.
void Card_BuildSpacedText(const CharBuffer& result, FieldContext* ctx) {
  for (int k = 0; k < ctx->lineCount; ++k) {
    FieldLine& l = ctx->lines[static_cast<size_t>(k)];
    const int n = l.charCount;
    const uint8_t* codes = ctx->codes + 2 * l.firstChar;
    l.gapCount = 0;
    l.gapTable[0] = -1;
    int at = 0;
    if (l.chineseLine) {
      for (int i = 0; i < n; ++i) l.spacedText[at++] = Field_TextCode(codes[2 * i], codes[2 * i + 1]);
    } else {
      const CharBox* box = ctx->charBoxes + l.firstChar;
      std::vector<int> gaps(static_cast<size_t>(std::max(n - 1, 0)));
      double sum = 0;
      for (int i = 0; i + 1 < n; ++i) {
        const int g = l.vertical ? box[i + 1].top - box[i].top - box[i].height
                                 : box[i + 1].left - box[i].left - box[i].width;
        // Overlapping boxes give a negative distance, which counts as 0 so that it does not pull
        // the mean down.
        gaps[static_cast<size_t>(i)] = std::max(g, 0);
        sum += gaps[static_cast<size_t>(i)];
      }
      const double mean = n > 1 ? sum / (n - 1) : 0.0;
      // Gaps of 2, 2 and 14 have a mean of 6; at text height 30 the margin is 3.6, so the
      // threshold is 9 and only the gap of 14 reaches it.
      const int threshold = static_cast<int>(mean + std::max(0.12 * l.textHeight, 3.0));
      for (int i = 0; i < n; ++i) {
        l.spacedText[at++] = Field_TextCode(codes[2 * i], codes[2 * i + 1]);
        if (i + 1 >= n || l.gapCount >= kMaxGaps) continue;
        // A space only while the rest of the line still fits in 255 codes.
        if (at + 1 + (n - i - 1) > kSpacedTextCodes - 1) continue;
        // After a full stop the measured gap decides instead of the recogniser's space flag.
        const bool dot = !Field_IsWide(codes + 2 * i) && codes[2 * i] == '.';
        const bool space = dot ? gaps[static_cast<size_t>(i)] >= threshold
                               : (result.chars[l.firstChar + i].flags & kCharSpaceAfter) != 0;
        if (!space) continue;
        l.gapTable[++l.gapCount] = static_cast<int16_t>(at);
        l.spacedText[at++] = 0x20;
      }
    }
    l.spacedText[at] = 0;
    l.gapTable[l.gapCount + 1] = static_cast<int16_t>(at);
    l.doubtfulCount = 0;
    for (int i = l.firstChar; i < l.firstChar + n; ++i)
      if (ctx->classes[i] == 'D') ++l.doubtfulCount;
  }
}

// Chinese numerals count beside ordinary digits, so the digit limits in TryContextType apply to
// both.
void Card_CountDigits(FieldContext* ctx) {
  for (int k = 0; k < ctx->lineCount; ++k) {
    FieldLine& l = ctx->lines[static_cast<size_t>(k)];
    l.digitCount = 0;
    for (int i = l.firstChar; i < l.firstChar + l.charCount; ++i) {
      const uint8_t* c = ctx->codes + 2 * i;
      if (Field_IsWide(c) ? Card_IsChineseNumeral(c) : Field_IsDigit(c[0])) ++l.digitCount;
    }
  }
}
