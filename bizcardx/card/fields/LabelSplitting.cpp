// Lines holding a second labelled field (phone then fax, phone then e-mail)
// are cut before that label; the rest goes into a spare record of the
// label's type and runs through the remaining steps like any line.
#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <memory>

#include "bizcardx/Card50.h"
#include "fields/KeywordSearch.h"
#include "fields/Scoring.h"
#include "fields/TextCoding.h"

namespace {

// Windows-1252 letters: ASCII and the accented letters.
constexpr std::array<bool, 256> MakeLatinLetterTable() {
  std::array<bool, 256> t{};
  // An ASCII small letter lies 32 above its capital, so one loop marks both.
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = t[c + 32] = true;
  for (int c : {0x8A, 0x8E, 0x9A, 0x9E, 0x9F}) t[c] = true;
  // The holes between the ranges matter: 0xD7 and 0xF7, the multiplication and division signs,
  // fall into two of them and stay unmarked.
  const int ranges[][2] = {{0xC0, 0xCB}, {0xCD, 0xCF}, {0xD1, 0xD6}, {0xD8, 0xDC}, {0xDF, 0xEB},
                           {0xED, 0xEF}, {0xF1, 0xF6}, {0xF8, 0xFC}, {0xFF, 0xFF}};
  for (const auto& r : ranges)
    for (int c = r[0]; c <= r[1]; ++c) t[c] = true;
  return t;
}

constexpr std::array<bool, 256> LatinLetterTable = MakeLatinLetterTable();

// Frees the matrix on every way out of Field_SplitAtLabelList, the early error returns included.
struct MatrixFree {
  void operator()(MatchMatrix* m) const { Field_FreeMatchMatrix(m); }
};
using MatrixPtr = std::unique_ptr<MatchMatrix, MatrixFree>;

// Built-in label words (GBK or ASCII), tried in this order.
const char* const kPostcodeWords[] = {"\xD3\xCA\xB1\xE0", "zip", "2ip", "zw", "pc:", "post code", nullptr};
const char* const kPhoneWords[] = {"\xB5\xE7\xBB\xB0", "\xD6\xB1\xCF\xDF", "\xD7\xDC\xBB\xFA", "tel", "(main)",
                                   nullptr};
const char* const kFaxWords[] = {"\xB4\xAB\xD5\xE6", "fax", nullptr};
const char* const kMobileWords[] = {"\xCA\xD6\xBB\xFA", "\xCA\xD6\xCC\xE1", "mobile", "mob", "cell", nullptr};
const char* const kWebWords[] = {"url", "website", "http", "www", nullptr};
const char* const kEmailWords[] = {"e-mail", "email", "\xB5\xE7\xD7\xD3\xD3\xCA\xB5\xDD", nullptr};

// The word array has to end in nullptr, as its length is passed nowhere.
struct LabelList {
  const char* const* words;
  int type;
};
// Each list works on what the earlier ones left of the line. In "tel … fax … mobile …" a cut at
// the fax label takes the mobile part along into the new record, which the same pass does not
// visit.
const LabelList kLabelLists[] = {{kPostcodeWords, kFieldPostcode}, {kPhoneWords, kFieldPhone},
                                 {kFaxWords, kFieldFax},           {kMobileWords, kFieldMobile},
                                 {kWebWords, kFieldWeb},           {kEmailWords, kFieldEmail}};

// Has no bounds check. The index may lie past lineCount, because spare records sit behind the
// built lines and are counted only when Field_SplitLabelledLines finishes.
FieldLine& LineAt(FieldContext* ctx, int k) { return ctx->lines[static_cast<size_t>(k)]; }

void PutHit(FieldLine& l, int t, int i, const KeywordHit& h) {
  l.hitScore[t][i] = h.score;
  l.hitStart[t][i] = h.start;
  l.hitEnd[t][i] = h.end;
  l.hitLength[t][i] = h.length;
  l.hitWeight[t][i] = h.weight;
}

// The pixel gap before character i of a line (i ≥ 1) and a character's size.
int GapBefore(const FieldContext& ctx, const FieldLine& l, int i) {
  const CharBox& a = ctx.charBoxes[l.firstChar + i - 1];
  const CharBox& b = ctx.charBoxes[l.firstChar + i];
  return l.vertical ? b.top - a.top - a.height : b.left - a.left - a.width;
}
int SizeOf(const FieldContext& ctx, const FieldLine& l, int i) {
  const CharBox& c = ctx.charBoxes[l.firstChar + i];
  return l.vertical ? c.height : c.width;
}

// Whether the match [s, e] (0-based spaced) stands as a word of its own.
bool AtWordBounds(const FieldContext& ctx, const FieldLine& l, int s, int e) {
  // A match is suspect when a letter at its edge touches another letter outside it, as "tel" does
  // in "hotel"; a neighbouring digit or space does no harm.
  const int len = Field_SpacedLength(l);
  const uint16_t* x = l.spacedText;
  const bool before = s > 0 && Field_CodeIsLetter(x[s]) && Field_CodeIsLetter(x[s - 1]);
  const bool after = e + 1 < len && Field_CodeIsLetter(x[e]) && Field_CodeIsLetter(x[e + 1]);
  if (!before && !after) return true;
  if (!l.chineseLine) return false;
  // A Chinese line that has gaps is accepted even with a letter touching the match; the pixel test
  // below is for lines without any.
  if (l.gapCount > 0) return true;
  // Without word gaps, spaced positions are character indexes.
  if (before && (e <= s || GapBefore(ctx, l, s) < std::max(GapBefore(ctx, l, s + 1), SizeOf(ctx, l, s) / 8)))
    return false;
  // The space after the match must reach both the last gap inside it and an eighth of its last
  // character's size: at 40 pixels wide, at least 5. A one-character match has no inner gap to
  // compare and fails.
  if (after && (e <= s || GapBefore(ctx, l, e + 1) < std::max(GapBefore(ctx, l, e), SizeOf(ctx, l, e) / 8)))
    return false;
  return true;
}

int LettersAndDigits(const uint16_t* codes, int n) {
  int count = 0;
  for (int j = 0; j < n; ++j) count += Field_CodeIsLetter(codes[j]) || Field_CodeIsDigit(codes[j]) ? 1 : 0;
  return count;
}

int CountCode(const uint16_t* text, int from, int to, uint16_t code) {
  int count = 0;
  for (int p = from; p < to; ++p) count += text[p] == code ? 1 : 0;
  return count;
}

// Each hit above 20 adds its score shifted left by its weight, so score 64 at weight 3 gives 512.
// The cap at INT16_MAX keeps the final cast from overflowing.
int16_t SumHits(const FieldLine& l, int t) {
  long sum = 0;
  for (int i = 0; i < l.hitCount[t]; ++i)
    if (l.hitScore[t][i] > 20) sum = std::min<long>(sum + (static_cast<long>(l.hitScore[t][i]) << l.hitWeight[t][i]), INT16_MAX);
  return static_cast<int16_t>(sum);
}

// Hits ending before the cut stay in l, those from the cut on move to n,
// those across it are dropped.
void MoveHits(FieldLine& l, FieldLine& n, int cut) {
  // With cut 12, a hit at 0..2 stays, one at 12..14 becomes 0..2 in n, and one at 10..13 is lost.
  // Compacting in place works because kept never runs ahead of i.
  for (int t = 0; t < kFieldTypes; ++t) {
    int kept = 0, moved = 0;
    for (int i = 0; i < std::clamp<int>(l.hitCount[t], 0, 8); ++i) {
      KeywordHit h = Field_Hit(l, t, i);
      FieldLine* to = nullptr;
      int* at = nullptr;
      if (h.end < cut) {
        to = &l;
        at = &kept;
      } else if (h.start >= cut) {
        to = &n;
        at = &moved;
        h.start = static_cast<int16_t>(h.start - cut);
        h.end = static_cast<int16_t>(h.end - cut);
      } else {
        continue;
      }
      PutHit(*to, t, (*at)++, h);
    }
    const bool changed = kept != l.hitCount[t];
    l.hitCount[t] = static_cast<int16_t>(kept);
    n.hitCount[t] = static_cast<int16_t>(moved);
    // Sums no hit left keep their value (some rules mark them).
    if (changed) l.hitScoreSum[t] = SumHits(l, t);
    n.hitScoreSum[t] = SumHits(n, t);
  }
}

// The label as a hit of type t at the head of n.
void AddLabelHit(FieldLine& n, int t, int length, int errors, int span) {
  // The score is 64 for a perfect match and falls with each error: length 6 with one error gives
  // raw 24, then 24 / 6 * 64 / 6 = 42.
  const int raw = (length - 2 * errors) * length;
  const KeywordHit label{static_cast<int16_t>(raw / length * 64 / length), 0, static_cast<int16_t>(span - 1),
                         static_cast<uint8_t>(length), 3};
  bool placed = false;
  for (int i = 0; i < n.hitCount[t] && !placed; ++i) {
    const KeywordHit h = Field_Hit(n, t, i);
    const int common = std::min<int>(h.end, label.end) - std::max<int>(h.start, 0) + 1;
    // Only a hit covering more than half of the label counts as the same find; for a span of 3
    // that means two shared positions.
    if (2 * common <= span) continue;
    placed = true;
    const long a = static_cast<long>(h.score) << h.weight;
    const long b = static_cast<long>(label.score) << label.weight;
    // The stronger of the two stays, and a tie goes to the longer keyword. Either way placed is
    // set, so the label is not entered twice.
    if (a < b || (a == b && h.length < label.length)) PutHit(n, t, i, label);
  }
  if (!placed && n.hitCount[t] < 8) {
    PutHit(n, t, n.hitCount[t]++, label);
  }
  n.hitScoreSum[t] = SumHits(n, t);
}

}  // namespace

void Field_LineBoxFromChars(const FieldContext* ctx, FieldLine* line) {
  if (ctx == nullptr || line == nullptr || line->charCount <= 0) return;
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  for (int i = line->firstChar; i < line->firstChar + line->charCount && i < kContextChars; ++i) {
    const CharBox& b = ctx->charBoxes[i];
    left = std::min<int>(left, b.left);
    top = std::min<int>(top, b.top);
    right = std::max(right, b.left + b.width);
    bottom = std::max(bottom, b.top + b.height);
  }
  // Still true when no character lay within the context's array; the old box is then kept.
  if (left > right) return;
  line->box = {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
               static_cast<int16_t>(bottom)};
}

// Returns 1 after a cut, 0 when the line stays whole, or a negative code. Every return of 0 comes
// before the first change to either record, so a refused label leaves the line as it was.
int32_t Field_SplitAtLabel(FieldContext* ctx, int line, int t, MatchMatrix* table, const uint16_t* keyword,
                           int n, uint8_t script) {
  if (!Field_ContextUsable(ctx) || table == nullptr || keyword == nullptr || line < 0 || line >= ctx->lineCount)
    return kCardBadArgument;
  if (ctx->splitCount >= kSpareLines || n < 1 || n >= kMatchColumns) return 0;
  FieldLine& l = LineAt(ctx, line);
  const int u = l.type;
  const int len = Field_SpacedLength(l);
  if (len < n || len >= kMatchRows || l.charCount < 2) return 0;
  // 1. The window the label must lie in, past the line's own label.
  const int lo = u >= 0 ? std::max<int>(l.keyEnd[u], 5) : 5;
  // At least five positions are kept clear at both ends. An unassigned line of length 30 gives lo
  // 5 and hi 25, so the label must lie within the 1-based positions 6 to 24.
  const int hi = len - (u >= 0 ? std::max<int>(l.keyLength[u], 5) : 5);
  // 2. The last occurrence, one error allowed above three codes.
  const int limit = n > 3 ? 1 : 0;
  ApproxResult r{};
  if (const int32_t code = Field_ApproxSearch(&r, table, l.spacedText, len, len, keyword, n, limit, 1);
      code < 0)
    return code;
  if (r.errors > limit) return 0;
  const MatchSpan m = Field_MatchSpan(r, len);
  // S and E count from 1, like keyEnd, while m and cut count from 0.
  const int S = m.first + 1, E = m.last + 1;
  if (m.first < 1 || m.last < m.first || l.spacedText[m.first] == 0x20) return 0;
  // 3, 4. A word of its own; a short Latin label with an error must match
  // all its letters and digits.
  if (!AtWordBounds(*ctx, l, m.first, m.last)) return 0;
  const int wanted = LettersAndDigits(keyword, n);
  // An error can get this far only with four or more codes, since shorter keywords have limit 0.
  if (script == 'e' && wanted < 3 && r.errors > 0 && r.matched < wanted) return 0;
  // 5.
  if (S <= lo || E >= hi) return 0;
  // 6. The new line from S on.
  const int cut = m.first;
  // Spaced positions include the gaps, character indexes do not. In "12 34567 fax 890123" the cut
  // is 9 with two gaps before it, so 7 characters stay in front.
  int gapsBefore = 0;
  while (gapsBefore < l.gapCount && l.gapTable[gapsBefore + 1] < cut) ++gapsBefore;
  const int before = cut - gapsBefore;
  if (before < 1 || before >= l.charCount) return 0;
  // The next unused spare record. It may hold old values, so every field needed later is set
  // below.
  FieldLine& x = LineAt(ctx, ctx->builtLineCount + ctx->splitCount);
  const int first = l.firstChar + before;
  const int count = l.charCount - before;
  int letters = 0, digits = 0, doubtful = 0;
  for (int i = first; i < first + count; ++i) {
    const uint8_t* c = ctx->codes + 2 * i;
    if (!Field_IsWide(c)) {
      letters += LatinLetterTable[c[0]] ? 1 : 0;
      digits += Field_IsDigit(c[0]) ? 1 : 0;
    }
    doubtful += ctx->classes[i] == 'D' ? 1 : 0;
  }
  // 7. The part after the label must look like the label's field.
  const int atsInNew = CountCode(l.spacedText, cut, len, '@');
  // Digits are counted over the whole rest of the line: five are needed for a phone, fax or mobile
  // number and four for a postcode. A web label has no such test.
  if (((t == kFieldPhone || t == kFieldFax || t == kFieldMobile) && digits <= 4) ||
      (t == kFieldPostcode && digits < 4) || (t == kFieldEmail && atsInNew == 0))
    return 0;
  // 8. Whether the front keeps its type.
  if (u >= 0) {
    // With an error allowed, "email" also matches "@mail" inside an address, and a cut there would
    // tear the address apart.
    if (u == kFieldEmail && r.errors > 0 && CountCode(l.spacedText, m.first, m.last + 1, '@') > 0) return 0;
    long H = 0;
    for (int i = 0; i < l.hitCount[u]; ++i)
      if (l.hitEnd[u][i] < cut) H += static_cast<long>(l.hitScore[u][i]) << l.hitWeight[u][i];
    const int Hs = l.hitScoreSum[u];
    const bool sameField = u == t && H > 0;
    // The front keeps its type if its own hits carry at least half of the stored sum: H 512
    // against Hs 768 passes, H 128 against 512 does not. A sum below 1 is no measure, so the type
    // stays then too.
    if (Hs < 1 || (H > 124 && Hs <= 2 * H)) {
      if (sameField && ((u == kFieldWeb && Hs > 0) || (u == kFieldEmail && atsInNew < 3))) return 0;
    } else {
      if (sameField && (u == kFieldWeb || (u == kFieldEmail && atsInNew < 3))) return 0;
      Field_SetType(ctx, l, -1);
    }
  }
  // 9, 10. Hits split at the cut; the label heads the new line.
  MoveHits(l, x, cut);
  // Has to follow MoveHits, which overwrites the hit counts of the new record.
  AddLabelHit(x, t, n, r.errors, E - S + 1);
  // 11. The new record and the shortened line.
  ctx->splitSources[ctx->splitCount++] = static_cast<int16_t>(line);
  x.firstChar = static_cast<int16_t>(first);
  x.charCount = static_cast<int16_t>(count);
  x.text = ctx->codes + 2 * first;
  x.gapCount = 0;
  x.gapTable[0] = -1;
  // The table runs from -1 at index 0 to the text length behind the last gap. In the example
  // above, gap 12 becomes 3 and the length 19 becomes 10. This must happen while l still has its
  // full table.
  for (int g = gapsBefore + 1; g <= l.gapCount; ++g) x.gapTable[++x.gapCount] = static_cast<int16_t>(l.gapTable[g] - cut);
  x.gapTable[x.gapCount + 1] = static_cast<int16_t>(len - cut);
  std::copy(l.spacedText + cut, l.spacedText + len, x.spacedText);
  x.spacedText[len - cut] = 0;
  x.letterCount = static_cast<int16_t>(letters);
  x.digitCount = static_cast<int16_t>(digits);
  x.doubtfulCount = static_cast<int16_t>(doubtful);
  x.wideCount = 0;
  x.chineseLine = l.chineseLine;
  x.vertical = l.vertical;
  x.textHeight = l.textHeight;
  // Provisional; Field_SplitLabelledLines measures both boxes once the cuts are done.
  x.box = l.box;
  // Records the label at the head of the new line, in spaced positions, the form in which
  // Field_StripLabels reads keyEnd.
  x.keyLength[t] = static_cast<int16_t>(n);
  x.keyEnd[t] = static_cast<int16_t>(E - S + 1);
  for (auto& list : x.neighbours) std::fill(std::begin(list), std::end(list), -1);
  std::fill(std::begin(x.neighbourCount), std::end(x.neighbourCount), 0);
  x.type = -1;
  Field_SetType(ctx, x, t);
  // 0xFF is the state Field_SplitLabelledLines looks for, so a later call will examine the new
  // record.
  x.splitState = l.splitState = 0xFF;
  // A space just before the label goes with the cut.
  int kept = gapsBefore;
  // In the example the gap at 8 touches the cut at 9, so one gap is kept and the front ends at
  // length 8 without a trailing space.
  if (kept > 0 && l.gapTable[kept] == cut - 1) --kept;
  l.charCount = static_cast<int16_t>(before);
  l.gapCount = static_cast<int16_t>(kept);
  l.gapTable[kept + 1] = static_cast<int16_t>(before + kept);
  l.spacedText[before + kept] = 0;
  l.letterCount = static_cast<int16_t>(std::max(l.letterCount - letters, 0));
  l.digitCount = static_cast<int16_t>(std::max(l.digitCount - digits, 0));
  l.doubtfulCount = static_cast<int16_t>(std::max(l.doubtfulCount - doubtful, 0));
  // 12. An unassigned front is decided anew; an empty web front stays out.
  if (l.type < 0) {
    if (const int32_t code = Field_CandidatesFromHits(ctx, line); code < 0) return code;
    // Any negative type makes Field_StripLabels and Field_CleanByType pass over the line.
    if (l.type < 0 && u == kFieldWeb && t == kFieldWeb) l.type = -116;
  }
  return 1;
}

int32_t Field_SplitAtLabelList(FieldContext* ctx, int line, const FieldModel* model, const char* const* words,
                               int t) {
  if (!Field_ContextUsable(ctx) || words == nullptr || line < 0 || line >= ctx->lineCount)
    return kCardBadArgument;
  FieldLine& l = LineAt(ctx, line);
  l.splitState = 0;
  if (ctx->splitCount >= kSpareLines) return 0;
  MatrixPtr table(Field_AllocMatchMatrix());
  if (table == nullptr) return kCardNoMemory;
  uint16_t codes[kMatchColumns];
  if (model != nullptr) {
    const KeywordTable& fuzzy = model->tables[0];
    for (const int list : {t, kFieldTypes + t}) {
      // The first list is tried on Chinese lines only, the second on every line.
      if (list == t && !l.chineseLine) continue;
      const KeywordList& words0 = fuzzy.lists[list];
      const KeywordEntry* e = Field_Entry(words0.first);
      for (int i = 0; i < words0.count && e != nullptr; ++i, e = Field_NextEntry(e)) {
        if (e->length < 1 || e->length >= kMatchColumns) continue;
        for (int j = 0; j < e->length; ++j) codes[j] = Field_EntryCode(*e, j);
        const int32_t split = Field_SplitAtLabel(ctx, line, t, table.get(), codes, e->length, e->script);
        if (split < 0) return split;
        // Ends this list only. The next list and the built-in words still run on the shortened
        // front, so one call can cut a line several times.
        if (split > 0) break;
      }
    }
  }
  for (const char* const* w = words; *w != nullptr; ++w) {
    const auto* b = reinterpret_cast<const uint8_t*>(*w);
    const size_t bytes = std::strlen(*w);
    int n = 0;
    for (size_t i = 0; i < bytes && n < kMatchColumns - 1; ++i) {
      // A high byte with a byte after it forms one double-byte code; a high byte at the very end
      // is taken alone.
      const bool wide = b[i] >= 0x80 && i + 1 < bytes;
      codes[n++] = Field_TextCode(b[i], wide ? b[i + 1] : 0);
      if (wide) ++i;
    }
    const int32_t split = Field_SplitAtLabel(ctx, line, t, table.get(), codes, n, b[0] >= 0x80 ? 'c' : 'e');
    if (split < 0) return split;
    if (split > 0) break;
  }
  // Does not tell whether a cut was made; callers compare splitCount before and after.
  return 0;
}

int32_t Field_SplitLabelledLines(FieldContext* ctx, const FieldModel* model) {
  if (!Field_ContextUsable(ctx)) return kCardBadArgument;
  const int firstSplit = ctx->splitCount;
  // Fixed before the loop, so records made in this pass are not visited in it.
  const int present = ctx->lineCount;
  for (int k = 0; k < present && ctx->splitCount < kSpareLines; ++k) {
    if (LineAt(ctx, k).splitState != 0xFF) continue;
    for (const LabelList& list : kLabelLists) {
      const int before = ctx->splitCount;
      const int32_t code =
          Field_SplitAtLabelList(ctx, k, list.type == kFieldEmail ? model : nullptr, list.words, list.type);
      if (code < 0) return code;
      // Words such as "www" and "http" belong to the address, so the new record gets no key to
      // strip. Without a model a call cuts at most once, so the last record is the one meant.
      if (list.type == kFieldWeb && ctx->splitCount > before) {
        FieldLine& x = LineAt(ctx, ctx->builtLineCount + ctx->splitCount - 1);
        x.keyEnd[kFieldWeb] = x.keyLength[kFieldWeb] = 0;
      }
    }
  }
  // Done after all cuts, because a source line may have been shortened more than once.
  for (int j = firstSplit; j < ctx->splitCount; ++j) {
    Field_LineBoxFromChars(ctx, &LineAt(ctx, ctx->splitSources[j]));
    Field_LineBoxFromChars(ctx, &LineAt(ctx, ctx->builtLineCount + j));
  }
  ctx->lineCount = static_cast<int16_t>(ctx->lineCount + ctx->splitCount - firstSplit);
  return 0;
}
