// Name candidates: short Chinese lines and short Latin lines, printed large
// or standing beside a title, degree or department line; afterwards the
// transcription of a single name is looked for beside it.
#include <algorithm>
#include <initializer_list>

#include "bizcardx/Card50.h"
#include "fields/Names.h"

namespace {

// The values index neighbourCount and neighbours as well as kLetters in Field_FindNames, so their
// order must stay left, right, above, below.
enum Direction { kLeft, kRight, kAbove, kBelow };

FieldLine& LineAt(FieldContext* ctx, int k) { return ctx->lines[static_cast<size_t>(k)]; }

// Gives 0.0 when no typical height is known. That fails every lower size bound below, so only
// neighbouring lines can then support a candidate.
double SizeRatio(const FieldContext* ctx, const FieldLine& l) {
  return ctx->typicalHeight > 0 ? static_cast<double>(l.textHeight) / ctx->typicalHeight : 0.0;
}

// Departments count as support for Chinese names only. The Latin check and the title linking use
// the narrower TitleOrDegree.
bool TitleLike(int type) { return type == kFieldTitle || type == kFieldDepartment || type == kFieldDegree; }
bool TitleOrDegree(int type) { return type == kFieldTitle || type == kFieldDegree; }
bool ShortChinese(const FieldLine& l) { return l.wideCount == 2 || l.wideCount == 3; }


// The first title, department or degree neighbour, lists above, below,
// left and right.
int TitleNeighbour(const FieldContext* ctx, const FieldLine& l) {
  // Direction order decides, not distance: a match above wins over a closer one at the side. At
  // most four entries per direction are read, and negative ones are skipped.
  for (int dir : {kAbove, kBelow, kLeft, kRight})
    for (int i = 0; i < std::min<int>(l.neighbourCount[dir], 4); ++i) {
      const int n = l.neighbours[dir][i];
      if (n >= 0 && TitleLike(ctx->lines[static_cast<size_t>(n)].type)) return n;
    }
  return -1;
}

// The nearest line below when it is a title within 2 × textHeight.
int TitleJustBelow(FieldContext* ctx, int k) {
  NeighbourBlock nearest;
  // Only the first line below is examined, so a title further down behind another line gives -1.
  // With textHeight 30, a gap of 59 is accepted and 60 is not.
  if (Field_FindNearestLines(&nearest, ctx, k) < 0 || nearest.count[kBelow] == 0) return -1;
  const int b = nearest.lines[kBelow][0];
  const FieldLine& l = LineAt(ctx, k);
  const FieldLine& t = LineAt(ctx, b);
  return t.type == kFieldTitle && t.box.top - l.box.bottom < 2 * l.textHeight ? b : -1;
}

int AsciiLetters(const FieldLine& l) {
  int n = 0;
  // The second bound ends the scan at kSpacedTextCodes even if the reported length is larger.
  for (int p = 0; p < Field_SpacedLength(l) && p < kSpacedTextCodes; ++p) n += Field_CodeIsLetter(l.spacedText[p]);
  return n;
}

bool StartsWith(const FieldContext* ctx, const FieldLine& l, uint8_t c) {
  // Each character takes two entries in codes. Only the first is compared, and an empty line never
  // matches.
  return l.charCount > 0 && ctx->codes[2 * l.firstChar] == c;
}

// Overlap of a and b across the direction, over the smaller extent.
bool Beside(const FieldLine& a, const FieldLine& b, int dir) {
  const bool row = dir == kLeft || dir == kRight;
  const int common = row ? std::min(a.box.bottom, b.box.bottom) - std::max(a.box.top, b.box.top)
                         : std::min(a.box.right, b.box.right) - std::max(a.box.left, b.box.left);
  const int extent = row ? std::min(a.box.bottom - a.box.top, b.box.bottom - b.box.top)
                         : std::min(a.box.right - a.box.left, b.box.right - b.box.left);
  // The shared part must be strictly more than half of the smaller extent: for heights 40 and 20,
  // an overlap of 10 fails and 11 passes. Which line comes first is not checked, so kLeft and
  // kRight give the same answer.
  return extent > 0 && common > 0 && 2 * common > extent;
}

int DirectionOf(char d) {
  switch (d) {
    case 'l': return kLeft;
    case 'r': return kRight;
    case 'a': return kAbove;
    case 'b': return kBelow;
    // Callers turn -1 into kCardBadArgument.
    default: return -1;
  }
}

}  // namespace

// Size alone or a title nearby makes a candidate. linkedLine records which: -1 for size only,
// otherwise the title's chineseLine flag, not a line index. A flag of 0 still counts as evidence,
// because Field_FindNames tests for >= 0. A rejected line keeps its old linkedLine.
int Field_CheckChineseName(FieldContext* ctx, int k) {
  FieldLine& l = LineAt(ctx, k);
  // One character beyond the wide ones is tolerated: two wide characters may come with a charCount
  // of 3, but not 4.
  if (!ShortChinese(l) || l.type == -100 || l.charCount > l.wideCount + 1 || l.hitScoreSum[kFieldCompany] > 128)
    return 0;
  int result = 0;
  const double r = SizeRatio(ctx, l);
  // With a typical height of 20, a height of 30 gives 1.5 and passes, while 20 and 70 fall on the
  // excluded bounds. Failing here is not final, as a title below can still return 1.
  if (r > 1.0 && r < 3.5) {
    l.linkedLine = -1;
    result = 1;
  }
  if (const int t = TitleNeighbour(ctx, l); t >= 0) {
    l.linkedLine = LineAt(ctx, t).chineseLine;
    return 1;
  }
  if (const int t = TitleJustBelow(ctx, k); t >= 0) {
    l.linkedLine = LineAt(ctx, t).chineseLine;
    return 1;
  }
  return result;
}

// Works like Field_CheckChineseName, but with a narrower size range and lower limits on the
// company and department scores, and with no room for an extra character.
int Field_CheckFourCharName(FieldContext* ctx, int k) {
  FieldLine& l = LineAt(ctx, k);
  if (l.charCount != 4 || l.wideCount != 4 || l.digitCount >= 2 || l.doubtfulCount >= 3 || l.type == -100 ||
      l.hitScoreSum[kFieldDepartment] >= 64 || l.hitScoreSum[kFieldCompany] >= 64)
    return 0;
  int result = 0;
  const double r = SizeRatio(ctx, l);
  if (r > 1.1 && r < 2.5) {
    l.linkedLine = -1;
    result = 1;
  }
  if (const int t = TitleNeighbour(ctx, l); t >= 0) {
    l.linkedLine = LineAt(ctx, t).chineseLine;
    return 1;
  }
  if (TitleJustBelow(ctx, k) >= 0) {
    // 999 is a marker, not a flag or an index; it only has to be >= 0 to count as evidence.
    l.linkedLine = 999;
    return 1;
  }
  return result;
}

// The tests run from strong to weak, and the first title or degree found ends the search. Size
// comes first but only sets the fallback result, which later evidence overwrites.
int Field_CheckLatinName(FieldContext* ctx, int k) {
  FieldLine& l = LineAt(ctx, k);
  if (l.digitCount >= 3 || AsciiLetters(l) <= 3 || l.charCount >= 23 || l.vertical || l.type == -100 ||
      l.hitScoreSum[kFieldCompany] >= 84 || l.hitScoreSum[kFieldWeb] >= 128)
    return 0;
  int result = 0;
  const double r = SizeRatio(ctx, l);
  // Unlike the Chinese checks, there is no upper limit on the ratio.
  if (r > 1.2) {
    l.linkedLine = -1;
    result = 1;
  }
  const auto link = [&](int t) {
    l.linkedLine = LineAt(ctx, t).chineseLine;
    return 1;
  };
  // Three levels above and below.
  for (int dir : {kAbove, kBelow})
    for (int i = 0; i < std::min<int>(l.neighbourCount[dir], 4); ++i) {
      int n = l.neighbours[dir][i];
      if (n < 0) continue;
      if (dir == kBelow) {
        const FieldLine& b = LineAt(ctx, n);
        // This rejects the line even when its size passed. A title found above still wins, since
        // that direction is walked first.
        if (b.type == kFieldCompany && StartsWith(ctx, b, '&')) return 0;
      }
      // Level 0 is the neighbour itself; the walk then follows first neighbours for two more
      // steps. It stops at -1 or on coming back to line k.
      for (int level = 0; level < 3 && n >= 0 && n != k; ++level, n = Field_FirstNeighbour(ctx, n, dir))
        if (TitleOrDegree(LineAt(ctx, n).type)) return link(n);
    }
  for (int dir : {kLeft, kRight})
    for (int i = 0; i < std::min<int>(l.neighbourCount[dir], 4); ++i) {
      const int n = l.neighbours[dir][i];
      if (n >= 0 && TitleOrDegree(LineAt(ctx, n).type)) return link(n);
    }
  if (const int t = TitleJustBelow(ctx, k); t >= 0) return link(t);
  for (int dir : {kAbove, kBelow, kLeft, kRight})
    for (int i = 0; i < std::min<int>(l.neighbourCount[dir], 4); ++i) {
      const int n = l.neighbours[dir][i];
      if (n < 0) continue;
      const FieldLine& x = LineAt(ctx, n);
      // The Chinese-name case depends on types already set. Field_FindNames scans by index, so a
      // Chinese name that is only recognised later in that scan does not help here.
      if ((x.type == kFieldDepartment && r > 1.2 && l.charCount > 8) ||
          (x.type == kFieldName && x.chineseLine && x.wideCount < 4)) {
        l.linkedLine = 999;
        return 1;
      }
    }
  return result;
}

// Gives each listed line the chineseLine flag of a title or degree near it. Negative entries are
// skipped, and lines with no title near keep their linkedLine.
void Field_LinkNamesToTitles(FieldContext* ctx, const int16_t* list, int count) {
  int titles = 0;
  for (int t : {kFieldTitle, kFieldDegree}) titles += ctx->typeCountChinese[t] + ctx->typeCountLatin[t];
  if (titles <= 0) return;
  const int T = ctx->typicalHeight;
  for (int i = 0; i < count; ++i) {
    if (list[i] < 0) continue;
    FieldLine& c = LineAt(ctx, list[i]);
    for (int k = 0; k < ctx->lineCount; ++k) {
      const FieldLine& t = LineAt(ctx, k);
      if (!TitleOrDegree(t.type) || t.vertical != c.vertical) continue;
      // A positive value is the gap between the boxes, a negative one their overlap: spans 100–200
      // and 230–300 give 30, while 100–200 and 150–300 give -50.
      const int hx = std::max(c.box.left, t.box.left) - std::min(c.box.right, t.box.right);
      const int vy = std::max(c.box.top, t.box.top) - std::min(c.box.bottom, t.box.bottom);
      // For horizontal text with T = 20, a title sharing the row may be less than 80 away; one
      // above or below must overlap by more than 20 across and be less than 40 away. Vertical text
      // swaps the axes.
      const bool near = c.vertical ? (hx < 0 && vy < 4 * T) || (vy < -T && hx < 2 * T)
                                   : (vy < 0 && hx < 4 * T) || (hx < -T && vy < 2 * T);
      // There is no break, so the near title with the highest index decides.
      if (near) c.linkedLine = t.chineseLine;
    }
  }
}

// Returns 0 whether or not a line was found; the caller learns of success from typeCountLatin.
// Only the first suitable line is retyped.
int32_t Field_FindLatinNameBeside(FieldContext* ctx, int line, int count, const int16_t* list, char direction) {
  const int dir = DirectionOf(direction);
  if (!Field_ContextUsable(ctx) || list == nullptr || dir < 0 || line < 0 || line >= ctx->lineCount)
    return kCardBadArgument;
  const FieldLine& n = LineAt(ctx, line);
  for (int i = 0; i < std::min(count, 4); ++i) {
    if (list[i] < 0 || list[i] >= ctx->lineCount) continue;
    FieldLine& x = LineAt(ctx, list[i]);
    const double h = n.textHeight > 0 ? static_cast<double>(x.textHeight) / n.textHeight : 0.0;
    // -100 is negative too, so it needs its own exclusion. A line typed as address may still be
    // taken over. For a name 40 high, heights 17 to 41 qualify; a name without height gives 0 and
    // matches nothing.
    if ((x.type < 0 || x.type == kFieldAddress) && x.type != -100 && !x.vertical && !x.chineseLine &&
        x.digitCount < 3 && x.charCount >= 3 && x.charCount <= 22 && h > 0.4 && h < 1.05 && Beside(x, n, dir)) {
      Field_SetType(ctx, x, kFieldName);
      return 0;
    }
  }
  return 0;
}

int32_t Field_FindChineseNameBeside(FieldContext* ctx, int line, int count, const int16_t* list, char direction) {
  const int dir = DirectionOf(direction);
  if (!Field_ContextUsable(ctx) || list == nullptr || dir < 0 || line < 0 || line >= ctx->lineCount)
    return kCardBadArgument;
  const FieldLine& n = LineAt(ctx, line);
  for (int i = 0; i < std::min(count, 4); ++i) {
    if (list[i] < 0 || list[i] >= ctx->lineCount) continue;
    FieldLine& x = LineAt(ctx, list[i]);
    // Stricter on type than the Latin search, as address lines are not taken over, but without any
    // size comparison.
    if (x.type < 0 && x.type != -100 && x.hitScoreSum[kFieldCompany] < 128 && !x.vertical && x.chineseLine &&
        ShortChinese(x) && x.charCount == x.wideCount && x.doubtfulCount < 2 && Beside(x, n, dir)) {
      Field_SetType(ctx, x, kFieldName);
      return 0;
    }
  }
  return 0;
}

// Collects candidates by script, widening the search only while a list is empty, then lets
// Field_ChooseNames decide. A matched Chinese and Latin pair overrides that choice; otherwise a
// single remaining name triggers a search for its counterpart.
int32_t Field_FindNames(FieldContext* ctx, const KeywordTable* table) {
  if (!Field_ContextUsable(ctx)) return kCardBadArgument;
  NameLists lists;
  const auto add = [&](bool chinese, int k) {
    if (chinese && lists.chineseSize < kNameListSize) lists.chinese[lists.chineseSize++] = static_cast<int16_t>(k);
    else if (!chinese && lists.latinSize < kNameListSize) lists.latin[lists.latinSize++] = static_cast<int16_t>(k);
  };
  const int lines = std::min<int>(ctx->lineCount, kNameListSize);
  // 1.
  for (int k = 0; k < lines; ++k) {
    FieldLine& l = LineAt(ctx, k);
    if (l.type == kFieldName) {
      // The result is ignored: a line already typed as a name stays a candidate, and the check
      // runs only to fill linkedLine.
      if (l.chineseLine) Field_CheckChineseName(ctx, k);
      else Field_CheckLatinName(ctx, k);
      add(l.chineseLine != 0, k);
      continue;
    }
    const bool shortChinese = l.type < 0 && ShortChinese(l);
    if (shortChinese) {
      if (Field_CheckChineseName(ctx, k) == 1) {
        Field_SetType(ctx, l, kFieldName);
        add(true, k);
      }
      // A short line that failed is skipped here too, so it never reaches the Latin test.
      continue;
    }
    if ((l.type < 0 || l.type == kFieldOther) && !l.chineseLine && l.digitCount < 3 && l.charCount >= 3 &&
        l.charCount <= 22 && Field_CheckLatinName(ctx, k) == 1) {
      Field_SetType(ctx, l, kFieldName);
      add(false, k);
    }
  }
  // 2. Four-character Chinese names.
  if (lists.chineseSize == 0)
    for (int k = 0; k < lines; ++k) {
      FieldLine& l = LineAt(ctx, k);
      if (l.type < 0 && l.charCount == 4 && l.wideCount == 4 && Field_CheckFourCharName(ctx, k) == 1) {
        Field_SetType(ctx, l, kFieldName);
        add(true, k);
      }
    }
  // 3. A Latin title line much taller than another one.
  if (lists.latinSize == 0) {
    int tallest = -1, shortest = -1;
    for (int k = 0; k < lines; ++k) {
      const FieldLine& l = LineAt(ctx, k);
      if (l.type != kFieldTitle || l.chineseLine || l.charCount >= 23) continue;
      if (tallest < 0 || l.textHeight > LineAt(ctx, tallest).textHeight) tallest = k;
      if (shortest < 0 || l.textHeight < LineAt(ctx, shortest).textHeight) shortest = k;
    }
    // A lone title is both tallest and shortest and is left alone. Against a shortest height of 30
    // the limit is 40.5, so 41 qualifies and 40 does not.
    if (tallest >= 0 && tallest != shortest &&
        LineAt(ctx, tallest).textHeight > 1.35 * LineAt(ctx, shortest).textHeight &&
        LineAt(ctx, tallest).digitCount < 3) {
      Field_SetType(ctx, LineAt(ctx, tallest), kFieldName);
      Field_CheckLatinName(ctx, tallest);
      add(false, tallest);
    }
  }
  // 4. Lists without evidence are linked to title lines.
  const auto evidence = [&](const int16_t* list, int n) {
    // One line with evidence is enough to keep the whole list from being linked again.
    return std::any_of(list, list + n, [&](int16_t k) { return LineAt(ctx, k).linkedLine >= 0; });
  };
  if (lists.chineseSize > 0 && !evidence(lists.chinese, lists.chineseSize))
    Field_LinkNamesToTitles(ctx, lists.chinese, lists.chineseSize);
  if (lists.latinSize > 0 && !evidence(lists.latin, lists.latinSize))
    Field_LinkNamesToTitles(ctx, lists.latin, lists.latinSize);
  // 5.
  lists.cn = lists.chineseSize;
  lists.ln = lists.latinSize;
  ctx->typeCountChinese[kFieldName] = static_cast<int16_t>(lists.cn);
  ctx->typeCountLatin[kFieldName] = static_cast<int16_t>(lists.ln);
  // A short Chinese line with its Latin form beside it is the name in
  // both scripts, before any other candidate.
  int formOf = -1, form = -1;
  // Runs before Field_ChooseNames because it relies on the types, which the choice may change. The
  // first pair found ends the loop.
  for (int k = 0; k < lines && form < 0; ++k) {
    const FieldLine& l = LineAt(ctx, k);
    if ((l.type < 0 || l.type == kFieldName) && (form = Field_LatinFormOf(ctx, k)) >= 0) formOf = k;
  }
  if (const int32_t code = Field_ChooseNames(ctx, &lists, table); code < 0) return code;
  if (form >= 0) {
    // Goes over all lines, not just the listed ones, so that only the pair keeps the name type.
    // Both are then set again in case the choice had dropped one.
    for (int k = 0; k < ctx->lineCount; ++k)
      if (k != form && k != formOf && LineAt(ctx, k).type == kFieldName) Field_SetType(ctx, LineAt(ctx, k), -1);
    Field_SetType(ctx, LineAt(ctx, formOf), kFieldName);
    Field_SetType(ctx, LineAt(ctx, form), kFieldName);
    return 0;
  }
  // 6. The transcription beside a single name.
  const auto search = [&](int line, bool latin, std::initializer_list<int> dirs) -> int32_t {
    static constexpr char kLetters[] = {'l', 'r', 'a', 'b'};
    const FieldLine& l = LineAt(ctx, line);
    for (int dir : dirs) {
      const int16_t count = l.neighbourCount[dir];
      const int32_t code = latin ? Field_FindLatinNameBeside(ctx, line, count, l.neighbours[dir], kLetters[dir])
                                 : Field_FindChineseNameBeside(ctx, line, count, l.neighbours[dir], kLetters[dir]);
      if (code < 0) return code;
      // The searches return 0 even without a match, so the type count is what ends the loop.
      if ((latin ? ctx->typeCountLatin : ctx->typeCountChinese)[kFieldName] > 0) break;
    }
    return 0;
  };
  // cn and ln are read after the choice. Entry 0 is used unchecked, so the surviving name must
  // stand first in its list by now.
  if (lists.cn == 1 && lists.ln == 0) return search(lists.chinese[0], true, {kBelow, kAbove, kLeft, kRight});
  if (lists.ln == 1 && lists.cn == 0) return search(lists.latin[0], false, {kAbove, kBelow, kLeft, kRight});
  return 0;
}
