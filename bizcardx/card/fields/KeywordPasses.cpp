// The three keyword passes over the lines (exact, fuzzy, label) and the
// condensing of label hits into hitScoreSum.
#include <algorithm>
#include <memory>

#include "bizcardx/Card50.h"
#include "fields/KeywordSearch.h"
#include "fields/Scoring.h"

namespace {

// Lets the passes return early on an error code without leaking the matrix.
struct MatrixFree {
  void operator()(MatchMatrix* m) const { Field_FreeMatchMatrix(m); }
};
using MatrixPtr = std::unique_ptr<MatchMatrix, MatrixFree>;

// Keyword length plus some slack, the stretch at a line edge in which a keyword counts as standing
// there: 3 gives 5, 4 gives 7, 10 gives 14 and 16 gives 21.
int Window(int n) { return n < 4 ? n + 2 : n < 10 ? n + 3 : n < 16 ? n + 4 : n + 5; }

// Entries whose search would be refused or whose type has no slot are
// skipped by every pass.
bool Searchable(const KeywordEntry& e, bool approximate) {
  const int t = Field_EntryType(e);
  if (t < 0 || t >= kFieldTypes || e.length == 0) return false;
  // Field_ApproxSearch answers a keyword this long with an error code, and that would end the pass
  // for all lines.
  return !approximate || e.length < kMatchColumns;
}

// The entry decoded once for repeated use. It must not be empty, because the edge tests read
// codes[0] and codes[n - 1]; Searchable refuses length 0 before one is built.
struct Keyword {
  uint16_t codes[255];
  int n = 0;
  int lettersAndDigits = 0;
  explicit Keyword(const KeywordEntry& e) : n(e.length) {
    for (int j = 0; j < n; ++j) {
      codes[j] = Field_EntryCode(e, j);
      lettersAndDigits += Field_CodeIsLetter(codes[j]) || Field_CodeIsDigit(codes[j]);
    }
  }
  bool StartsWithLetter() const { return Field_CodeIsLetter(codes[0]); }
  bool EndsWithLetter() const { return Field_CodeIsLetter(codes[n - 1]); }
};

// Gap from box a to the following box b along the reading direction; negative when they overlap.
int Near(const CharBox& a, const CharBox& b, bool vertical) {
  return vertical ? b.top - (a.top + a.height) : b.left - (a.left + a.width);
}

// Whether the character before (start) or after (end) the match is glued
// to it.
bool Glued(const FieldContext& ctx, const FieldLine& l, const MatchSpan& m, bool atStart) {
  // Only Chinese lines are measured. There a line with word gaps counts as not glued, and in a
  // line without gaps text positions can serve as box indices.
  if (!l.chineseLine) return true;
  if (l.gapCount > 0) return false;
  const CharBox* box = ctx.charBoxes + l.firstChar;
  const bool v = l.vertical != 0;
  const auto extent = [&](int i) { return v ? box[i].height : box[i].width; };
  if (atStart) {
    if (m.first < 1 || m.first >= l.charCount) return false;
    const int before = Near(box[m.first - 1], box[m.first], v);
    const int after = m.first + 1 < l.charCount ? Near(box[m.first], box[m.first + 1], v) : 0;
    // The gap before the match is compared with the gap after its first character or an eighth of
    // that character's size, whichever is larger. With a width of 40 and a following gap of 8, a
    // gap of 7 before the match still counts as glued.
    return before < std::max(after, extent(m.first) / 8);
  }
  if (m.last + 1 >= l.charCount || m.last < 0) return false;
  return Near(box[m.last], box[m.last + 1], v) < extent(m.last) / 8;
}

// The glue rules: the weight drops for letters glued on either side.
int GlueWeight(const FieldContext& ctx, const FieldLine& l, const Keyword& kw, const MatchSpan& m, int w,
               bool matchedLetters) {
  // Each side can cost one step, so weight 3 drops to 1 at worst and 0 is the floor. With
  // matchedLetters the matched text itself must also have a letter at that edge, since an
  // approximate match may have put something else there.
  const int L = Field_SpacedLength(l);
  const uint16_t* t = l.spacedText;
  if (w > 0 && kw.StartsWithLetter() && m.first > 0 && Field_CodeIsLetter(t[m.first - 1]) &&
      (!matchedLetters || Field_CodeIsLetter(t[m.first])) && Glued(ctx, l, m, true))
    --w;
  if (w > 0 && kw.EndsWithLetter() && m.last + 1 < L && Field_CodeIsLetter(t[m.last + 1]) &&
      (!matchedLetters || Field_CodeIsLetter(t[m.last])) && Glued(ctx, l, m, false))
    --w;
  return w;
}

// Keywords this short must line up with the word edges exactly, as one stray letter already makes
// a different word.
bool ShortKeyword(int n, int errors) { return n < 4 || (n == 4 && errors > 0); }

// The fuzzy pass's whole-word tests of an English find.
bool FuzzyWholeWord(const FieldLine& l, const MatchSpan& m, int n, int errors) {
  // Measures how far the match lies inside its word. One extra letter at the end is tolerated for
  // longer keywords: "manager" passes in "managers" but not in "managerial", where three letters
  // follow. "fax" is refused in "faxes" because short keywords get no tolerance.
  const int L = Field_SpacedLength(l);
  const uint16_t* t = l.spacedText;
  if (m.last - m.first + 1 < n - 1) return false;
  const bool tight = ShortKeyword(n, errors);
  if (m.first > 0 && Field_CodeIsLetter(t[m.first - 1])) {
    const WordSpan w = Field_WordAt(l, m.first);
    if (m.first >= w.first + 2 || (m.first == w.first + 1 && m.first != w.last)) return false;
    if (tight && m.first > w.first) return false;
  }
  if (m.last + 1 < L && Field_CodeIsLetter(t[m.last + 1])) {
    const WordSpan w = Field_WordAt(l, m.last);
    if (w.last - m.last > 1) return false;
    if (tight && w.last > m.last) return false;
  }
  return true;
}

// The label pass's whole-word tests of an English find.
bool LabelWholeWord(const FieldLine& l, const MatchSpan& m, const Keyword& kw, int errors) {
  // Looser than the fuzzy test: when letterConditions is set, a longer keyword is refused only if
  // the code two places outside the match is a letter too.
  const int L = Field_SpacedLength(l);
  const uint16_t* t = l.spacedText;
  const auto letter = [&](int p) { return p >= 0 && p < L && Field_CodeIsLetter(t[p]); };
  const bool tight = ShortKeyword(kw.n, errors);
  const auto startFails = [&](bool letterConditions) {
    const WordSpan w = Field_WordAt(l, m.first);
    if (tight) return m.first > w.first;
    return m.first >= w.first + 2 && (!letterConditions || letter(m.first - 2));
  };
  const auto endFails = [&](bool letterConditions) {
    const WordSpan w = Field_WordAt(l, m.last);
    if (tight) return w.last > m.last;
    return w.last - m.last > 1 && (!letterConditions || letter(m.last + 2));
  };
  const uint16_t k0 = kw.codes[0];
  const uint16_t kn = kw.codes[kw.n - 1];
  // A keyword edge that is a single-byte mark or digit needs no word test if the text has the very
  // same code there. If another code was matched in its place, the word test applies, and a space
  // is refused at the start.
  if (k0 <= 0xFF && !Field_CodeIsLetter(k0)) {
    if (t[m.first] != k0) {
      if (startFails(false) || t[m.first] == 0x20) return false;
    }
  } else if (letter(m.first) && letter(m.first - 1) && startFails(true)) {
    return false;
  }
  // At the end a hyphen counts as a continuing word: "sales" is refused in "sales-force" but
  // accepted in "sales-", where only one code follows.
  if (kn <= 0xFF && !Field_CodeIsLetter(kn) && t[m.last] != kn) {
    if (endFails(false)) return false;
  } else if (letter(m.last) && m.last + 1 < L && (letter(m.last + 1) || t[m.last + 1] == '-') &&
             endFails(true)) {
    return false;
  }
  return true;
}

// Scores are stored in 16 bits while n * n can exceed them: a length of 200 gives 40000, stored as
// 32767.
int16_t Saturate(long v) { return static_cast<int16_t>(std::clamp<long>(v, INT16_MIN, INT16_MAX)); }

}  // namespace

// Records an exact find on the line, with p the position just behind the keyword. If the line's
// counts contradict the type it returns 0 and changes nothing, so a return of 0 does not mean the
// hit was accepted.
int32_t Field_ApplyExactHit(FieldLine* line, const KeywordEntry* entry, int p) {
  if (line == nullptr || entry == nullptr) return kCardBadArgument;
  const int u = Field_EntryType(*entry);
  if (u < 0 || u >= kFieldTypes) return kCardBadArgument;
  const int n = entry->length;
  const bool chinese = entry->script == 'c';
  // A Chinese keyword types the line at once. Postcode and the phone types do so in either script
  // once the digit count fits, while e-mail only leaves its score for a later decision.
  bool set = chinese;
  switch (u) {
    case kFieldTitle:
      if (line->digitCount >= 4) return 0;
      break;
    case kFieldDegree:
      if (line->charCount >= 26) return 0;
      break;
    case kFieldCompany:
      // A company keyword must end in the second half of the line: with 10 characters, p has to be
      // 6 or more.
      if (p <= line->charCount / 2) return 0;
      break;
    case kFieldPostcode:
      if (line->digitCount < 3) return 0;
      set = true;
      break;
    case kFieldPhone: case kFieldHomePhone: case kFieldFax: case kFieldMobile:
      if (line->digitCount < 6) return 0;
      set = true;
      break;
    case kFieldEmail:
      if (line->letterCount < 5) return 0;
      set = false;
      break;
    default:
      break;
  }
  if (set) line->type = static_cast<int16_t>(u);
  // For other search kinds keyEnd is left as it was; the containment check of the fuzzy pass takes
  // 0 as no known place.
  if (entry->search == 'l') line->keyEnd[u] = static_cast<int16_t>(p);
  line->keyLength[u] = static_cast<int16_t>(n);
  line->keyScore[u] = Saturate(static_cast<long>(n) * n);
  return 0;
}

// Takes the first keyword found per type and stops at the first one that types the line. Lines
// already typed are skipped, so earlier decisions stand.
int32_t Field_MatchExactKeywords(FieldContext* ctx, const KeywordTable* table) {
  if (!Field_ContextUsable(ctx) || table == nullptr) return kCardBadArgument;
  for (int k = 0; k < ctx->lineCount; ++k) {
    FieldLine& l = ctx->lines[static_cast<size_t>(k)];
    if (l.type >= 0) continue;
    for (int t = 0; t < kFieldTypes; ++t) {
      const KeywordEntry* found = nullptr;
      int p = -1;
      const auto walk = [&](const KeywordList& list) {
        // Entries can only be reached one after another from the list's first, so the walk steps
        // through them and ends at a find.
        const KeywordEntry* e = Field_Entry(list.first);
        for (int i = 0; i < list.count && found == nullptr; ++i, e = Field_NextEntry(e)) {
          if (!Searchable(*e, false)) continue;
          const int end = Field_FindKeyword(e, &l);
          if (end >= 0) {
            found = e;
            p = end;
          }
        }
      };
      if (l.chineseLine) walk(table->lists[t]);
      // The second half of the lists serves all lines; a Chinese line gets here only when its own
      // list found nothing.
      if (found == nullptr) walk(table->lists[17 + t]);
      if (found == nullptr) continue;
      // The entry's own type counts from here on, not the index of the list that held it.
      const int u = Field_EntryType(*found);
      Field_ApplyExactHit(&l, found, p);
      const int n = found->length;
      // The hit is kept even if Field_ApplyExactHit turned it down, but then with weight 1 unless
      // the type already had a score. Start and end are inclusive, hence p - n and p - 1.
      const KeywordHit hit{Saturate(static_cast<long>(n) * n), static_cast<int16_t>(p - n),
                           static_cast<int16_t>(p - 1), static_cast<uint8_t>(n),
                           static_cast<uint8_t>(l.keyScore[u] != 0 ? 3 : 1)};
      if (!Field_RememberHit(l, u, hit, HitRule::Exact)) break;
      if (l.type >= 0) {
        Field_CountType(ctx, l, l.type, 1);
        break;
      }
    }
  }
  return 0;
}

// Searches the whole table approximately in each undecided line. The best keyword per type goes to
// keyScore, keyLength and keyEnd, and the finds also go to the hit lists. One matrix serves all
// searches, and a search error ends the pass.
int32_t Field_MatchFuzzyKeywords(FieldContext* ctx, const KeywordTable* table) {
  if (!Field_ContextUsable(ctx) || table == nullptr) return kCardBadArgument;
  MatrixPtr matrix(Field_AllocMatchMatrix());
  if (!matrix) return kCardNoMemory;
  for (int k = 0; k < ctx->lineCount; ++k) {
    FieldLine& l = ctx->lines[static_cast<size_t>(k)];
    const int L = Field_SpacedLength(l);
    // An empty text has to be skipped, because Field_ApproxSearch would answer it with an error
    // code.
    if (l.type >= 0 || L < 1) continue;
    const KeywordEntry* e = Field_Entry(table->firstEntry);
    for (int i = 0; i < table->total; ++i, e = Field_NextEntry(e)) {
      if (!Searchable(*e, true) || (!l.chineseLine && e->script != 'e')) continue;
      const Keyword kw(*e);
      const int n = kw.n;
      const int t = Field_EntryType(*e);
      // Errors allowed by length: none for 1 or 2 codes, one for 3 to 7, two from 8.
      const int limit = n == 3 ? 1 : n / 4;
      const int W = e->position == 'b' ? n + (e->script == 'e' ? 1 : 0) : Window(n);
      const bool near = e->position == 'a' || e->position == 'b';
      // Keywords tied to a line edge are searched only in the first S codes, counted from the end
      // where the search direction starts.
      const int S = near ? std::min(W, L) : L;
      ApproxResult r;
      const int32_t code = Field_ApproxSearch(&r, matrix.get(), l.spacedText, L, S, kw.codes, n, limit,
                                              e->search == 'h' ? 0 : 1);
      if (code < 0) return code;
      if (r.errors > limit) continue;
      // With fewer than three letters or digits in the keyword, an error may fall on its marks
      // only; losing one of the letters would leave too little to recognise.
      if (e->script == 'e' && kw.lettersAndDigits < 3 && r.errors > 0 && r.matched < kw.lettersAndDigits)
        continue;
      int w = r.errors == 0 ? 3 : n >= 4 ? 2 : 1;
      // Each error costs two codes: length 8 gives 64 when exact and 48 with one error. Longer
      // keywords score higher, so they win over short ones.
      const int score = (n - 2 * r.errors) * n;
      if (score < 1) continue;
      const MatchSpan m = Field_MatchSpan(r, L);
      if (e->script == 'e') {
        if (!FuzzyWholeWord(l, m, n, r.errors)) continue;
        w = GlueWeight(*ctx, l, kw, m, w, false);
      } else if (l.spacedText[m.last] != kw.codes[n - 1]) {
        continue;
      }
      // Only a keyword at a line edge may set the type's best score. With length 4 the window is
      // 7, so in a text of 30 codes it must end before position 7 or start after 23. The hit below
      // is stored in either case.
      if ((near || m.last < W || m.first > L - W) &&
          (score > l.keyScore[t] || (score == l.keyScore[t] && n > l.keyLength[t]))) {
        l.keyScore[t] = static_cast<int16_t>(score);
        l.keyLength[t] = static_cast<int16_t>(n);
        l.keyEnd[t] = r.end;
      }
      const KeywordHit hit{static_cast<int16_t>(score), static_cast<int16_t>(m.first),
                           static_cast<int16_t>(m.last), static_cast<uint8_t>(n), static_cast<uint8_t>(w)};
      // A full hit list ends the table walk for this line, not just for this type.
      if (!Field_RememberHit(l, t, hit, HitRule::Fuzzy)) break;
    }
    // A keyword lying inside a longer one of another type gives way. Spans
    // in text positions: a backward end counts from the line end and stands
    // before its keyword.
    const auto span = [&](int t) {
      // With a text of 20 codes, keyEnd -8 and length 5, the span runs from 12 up to but not
      // including 17.
      const int end = l.keyEnd[t] > 0 ? l.keyEnd[t] : L + l.keyEnd[t] + l.keyLength[t];
      return std::pair{end - l.keyLength[t], end};
    };
    // A keyword of the exact pass without a label end has no place to
    // compare.
    for (int a = 0; a < kFieldTypes; ++a) {
      for (int b = a + 1; b < kFieldTypes && l.keyScore[a] > 0 && l.keyEnd[a] != 0; ++b) {
        if (l.keyScore[b] <= 0 || l.keyEnd[b] == 0) continue;
        const int la = l.keyLength[a], lb = l.keyLength[b];
        const auto [sa, ea] = span(a);
        const auto [sb, eb] = span(b);
        const int overlap = std::min(ea, eb) - std::max(sa, sb);
        const int shorter = std::min(la, lb);
        // Overlap equal to the shorter length means full containment: spans 5 to 8 and 3 to 11
        // share 3 codes, so the 3-code keyword loses its score, length and end. At equal lengths
        // both stay.
        if (shorter <= 0 || overlap != shorter) continue;
        if (la != lb) {
          const int loser = la < lb ? a : b;
          l.keyScore[loser] = l.keyLength[loser] = l.keyEnd[loser] = 0;
        }
        break;
      }
    }
  }
  return 0;
}

// Runs one stretch of the keyword table against one line and adds to its hit lists only; type and
// key scores stay untouched. An empty line or a null list is no error. The matrix is only
// borrowed, and its contents are overwritten by each search.
int32_t Field_MatchKeywordList(FieldContext* ctx, int line, const uint8_t* first, int count,
                               MatchMatrix* matrix) {
  if (!Field_ContextUsable(ctx) || line < 0 || line >= ctx->lineCount || matrix == nullptr)
    return kCardBadArgument;
  FieldLine& l = ctx->lines[static_cast<size_t>(line)];
  const int L = Field_SpacedLength(l);
  if (L < 1 || first == nullptr) return 0;
  const KeywordEntry* e = Field_Entry(first);
  for (int i = 0; i < count; ++i, e = Field_NextEntry(e)) {
    if (!Searchable(*e, true) || (!l.chineseLine && e->script != 'e')) continue;
    const Keyword kw(*e);
    const int n = kw.n;
    const int t = Field_EntryType(*e);
    // The starting weight comes from the position letter. It later shifts the hit's score, so each
    // step doubles the hit's worth.
    int w = e->position == 'a' ? 1 : e->position == 'b' ? 2 : e->position == 'c' ? 3 : 0;
    const int startWeight = w;
    const int W = Window(n);
    // Three-code keywords may contain an error only on Chinese lines; elsewhere they must match
    // exactly.
    const int limit = l.chineseLine && n == 3 ? 1 : n / 4;
    // Name keywords count only at the edge where the search begins, with one code of slack.
    const int S = t == kFieldName ? std::min(n + 1, L) : L;
    ApproxResult r;
    const int32_t code = Field_ApproxSearch(&r, matrix, l.spacedText, L, S, kw.codes, n, limit,
                                            e->search == 'l' ? 0 : 1);
    if (code < 0) return code;
    if (r.errors > limit) continue;
    const bool english = e->script == 'e';
    if (english && kw.lettersAndDigits < 3 && r.errors > 0 && r.matched < kw.lettersAndDigits) continue;
    if (english && r.errors > 0 && n < 4 && w > 0) --w;
    const int score = (n - 2 * r.errors) * n;
    if (score < 1) continue;
    const MatchSpan m = Field_MatchSpan(r, L);
    if (m.last - m.first + 1 < n - 1) continue;
    if (!english && l.spacedText[m.last] != kw.codes[n - 1]) continue;
    if (english) {
      if (!LabelWholeWord(l, m, kw, r.errors)) continue;
      w = GlueWeight(*ctx, l, kw, m, w, true);
    }
    // A complete Chinese title, department or company word near the line end gains a step: from
    // weight 1 to 2 it is worth 256 instead of 128, which clears the 250 limit of the candidate
    // walk.
    if (!english && startWeight > 0 && m.first > L - W && m.last - m.first + 1 == n &&
        (t == kFieldTitle || t == kFieldDepartment || t == kFieldCompany))
      ++w;
    const KeywordHit hit{static_cast<int16_t>(score), static_cast<int16_t>(m.first),
                         static_cast<int16_t>(m.last), static_cast<uint8_t>(n), static_cast<uint8_t>(w)};
    if (!Field_RememberHit(l, t, hit, HitRule::Label)) break;
  }
  return 0;
}

namespace {

// Word gaps strictly between two positions.
int GapsBetween(const FieldLine& l, int from, int to) {
  // Entries 1 to gapCount are the real gaps; entry 0 and the one after the last only bound the
  // line.
  int n = 0;
  for (int j = 1; j <= l.gapCount; ++j) n += l.gapTable[j] > from && l.gapTable[j] < to;
  return n;
}

// After a hit: a separator (',' or '-') or a closing "of" joins the next
// words to it.
void LookBehind(const FieldLine& l, int end, bool& separator, bool& of) {
  // Looks through the rest of the word and just past the first space. "of" must be a whole word in
  // lower case: "Head of Sales" sets it, "Head office" does not, as another letter follows.
  const int L = Field_SpacedLength(l);
  const uint16_t* t = l.spacedText;
  separator = of = false;
  for (int p = end + 1; p < L; ++p) {
    if (t[p] == ',' || t[p] == '-') {
      separator = true;
      return;
    }
    if (t[p] != 0x20) continue;
    if (p + 1 < L && (t[p + 1] == ',' || t[p + 1] == '-')) separator = true;
    else if (p + 2 < L && t[p + 1] == 'o' && t[p + 2] == 'f' && (p + 3 >= L || !Field_CodeIsLetter(t[p + 3])))
      of = true;
    return;
  }
}

// Merges title, department and company hits that form one phrase, so that a single type carries
// the combined score. It works on raw scores and therefore has to run before they are normalised.
void JoinTitleWords(FieldLine& l) {
  int collected[3];
  int count = 0;
  for (int u : {kFieldTitle, kFieldDepartment, kFieldCompany})
    for (int i = 0; i < l.hitCount[u]; ++i)
      if (l.hitScore[u][i] > 0) {
        collected[count++] = u;
        break;
      }
  if (count < 2) return;
  for (int a = 0; a < count; ++a) {
    const int u = collected[a];
    for (int i = 0; i < l.hitCount[u]; ++i) {
      if (l.hitScore[u][i] <= 0) continue;
      bool separator, of;
      LookBehind(l, l.hitEnd[u][i], separator, of);
      for (int b = 0; b < count && l.hitScore[u][i] > 0; ++b) {
        const int v = collected[b];
        if (v == u) continue;
        for (int g = 0; g < l.hitCount[v] && l.hitScore[u][i] > 0; ++g) {
          if (l.hitScore[v][g] <= 0 || l.hitStart[v][g] <= l.hitEnd[u][i]) continue;
          if (separator || of) {
            // With a separator or "of" the earlier words lead: in "Head of Sales" the title keeps
            // its place and absorbs the department's score.
            l.hitScore[u][i] = Saturate(static_cast<long>(l.hitScore[u][i]) + l.hitScore[v][g]);
            l.hitScore[v][g] = 0;
          } else if (GapsBetween(l, l.hitEnd[u][i], l.hitStart[v][g]) <= 1) {
            // Otherwise the later word leads if at most one word gap lies between: in "Sales
            // Manager" the title takes the department's 25 on top of its 49. Earlier hits of the
            // giving type go along with it.
            const int start = l.hitStart[u][i];
            long taken = l.hitScore[u][i];
            l.hitScore[u][i] = 0;
            for (int o = 0; o < l.hitCount[u]; ++o)
              if (o != i && l.hitScore[u][o] > 0 && l.hitEnd[u][o] <= start) {
                taken += l.hitScore[u][o];
                l.hitScore[u][o] = 0;
              }
            l.hitScore[v][g] = Saturate(l.hitScore[v][g] + taken);
          }
        }
      }
    }
  }
}

}  // namespace

// Settles overlaps, joins phrases, then normalises and sums, in that order, since the first two
// steps compare raw scores. Run it once per filled hit list: it overwrites hitScore, and a second
// run would turn the 64 of a 4-code hit into 256.
void Field_ResolveHits(FieldLine* line) {
  if (line == nullptr) return;
  FieldLine& l = *line;
  for (int a = 0; a < kFieldTypes; ++a)
    for (int i = 0; i < l.hitCount[a]; ++i)
      for (int b = a + 1; b < kFieldTypes; ++b)
        for (int g = 0; g < l.hitCount[b]; ++g) {
          // Hit ends are inclusive. Spans 0 to 5 and 3 to 6 share 3 codes, more than half of the
          // shorter 4, so the lower score is cleared. Equal scores both survive.
          const int common = std::min(l.hitEnd[a][i], l.hitEnd[b][g]) - std::max(l.hitStart[a][i], l.hitStart[b][g]) + 1;
          const int shorter = std::min(l.hitEnd[a][i] - l.hitStart[a][i], l.hitEnd[b][g] - l.hitStart[b][g]) + 1;
          if (common <= 0 || 2 * common <= shorter) continue;
          if (l.hitScore[a][i] < l.hitScore[b][g]) l.hitScore[a][i] = 0;
          else if (l.hitScore[b][g] < l.hitScore[a][i]) l.hitScore[b][g] = 0;
          break;
        }
  if (!l.chineseLine) JoinTitleWords(l);
  for (int t = 0; t < kFieldTypes; ++t) {
    long sum = 0;
    for (int i = 0; i < l.hitCount[t]; ++i) {
      const int n = l.hitLength[t][i];
      if (n == 0) continue;
      // An exact hit becomes 64 at any length, and 8 codes with one error become 48. A joined hit
      // can exceed 64: 74 over 7 codes gives 10 * 64 / 7 = 91.
      const int16_t s = Saturate(static_cast<long>(l.hitScore[t][i] / n) * 64 / n);
      l.hitScore[t][i] = s;
      // Three codes with one error come to 21 and just count. The cap keeps the sum within 16
      // bits.
      if (s > 20) sum = std::min<long>(sum + (static_cast<long>(s) << l.hitWeight[t][i]), INT16_MAX);
    }
    l.hitScoreSum[t] = static_cast<int16_t>(sum);
  }
}

// Undecided lines get the whole table, title lines only the e-mail and web lists, so that a later
// review can still move them. Other typed lines are not searched.
int32_t Field_MatchLabelKeywords(FieldContext* ctx, const KeywordTable* table) {
  if (!Field_ContextUsable(ctx) || table == nullptr) return kCardBadArgument;
  MatrixPtr matrix(Field_AllocMatchMatrix());
  if (!matrix) return kCardNoMemory;
  for (int k = 0; k < ctx->lineCount; ++k) {
    const FieldLine& l = ctx->lines[static_cast<size_t>(k)];
    int32_t code = 0;
    if (l.type < 0) {
      code = Field_MatchKeywordList(ctx, k, table->firstEntry, table->total, matrix.get());
    } else if (l.type == kFieldTitle) {
      for (int t : {kFieldEmail, kFieldWeb})
        if (code >= 0)
          code = Field_MatchKeywordList(ctx, k, table->lists[17 + t].first, table->lists[17 + t].count,
                                        matrix.get());
    }
    if (code < 0) return code;
  }
  // All lines are resolved, even those not searched here, because they may hold hits from the
  // earlier passes and the candidate rules also read neighbouring lines.
  for (int k = 0; k < ctx->lineCount; ++k) Field_ResolveHits(&ctx->lines[static_cast<size_t>(k)]);
  return 0;
}
