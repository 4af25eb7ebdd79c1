// Types from keyword scores: the best and second-best keyword of a line,
// then candidates from the label hits and their priority.
#include <algorithm>

#include "bizcardx/Card50.h"
#include "fields/Scoring.h"

namespace {

// Best type by keyScore (longer keyword, then lower type on ties), skipping
// one type; -1 when none scored.
int BestKeyType(const FieldLine& l, int skip, bool fromZero) {
  // Only a positive score can replace the start value, so with fromZero an unscored line yields
  // type 0, a valid index, instead of -1.
  int best = fromZero ? 0 : -1;
  int score = 0;
  for (int t = 0; t < kFieldTypes; ++t) {
    if (t == skip) continue;
    if (l.keyScore[t] > score || (l.keyScore[t] == score && score > 0 && best >= 0 && l.keyLength[t] > l.keyLength[best])) {
      best = t;
      score = l.keyScore[t];
    }
  }
  return best;
}

// Length of the line besides a keyword of type t counted as the "rest" of a
// phone-like line.
bool PhoneRestSmall(const FieldLine& l, int t, int chineseLimit, bool home) {
  // The Chinese branch also takes off single-byte codes such as hyphens: 14 characters with a
  // 2-code label, 11 digits and one hyphen leave 0, under the phone limit of 7.
  const int digits = l.digitCount;
  if (l.chineseLine)
    return l.charCount - l.keyLength[t] - digits - Field_SingleBytesBesideLabel(l, l.keyEnd[t]) < chineseLimit;
  if (home) return l.charCount - l.keyLength[t] - digits < 16;
  return l.letterCount - l.keyLength[t] < 16;
}

// Short besides the keyword, with a strong enough keyword (phone, mobile).
bool ShortLabelled(const FieldLine& l, int t, int s1) {
  const bool shortLine = l.chineseLine ? l.wideCount - l.keyLength[t] < 2 : l.letterCount - l.keyLength[t] < 24;
  const int n = l.keyLength[t];
  // A keyword under 7 codes needs a score of 128, while a longer one passes from 97.
  return shortLine && ((n < 7 && s1 >= 128) || (n >= 7 && s1 > 96));
}

// Checks the winner b1 against the line's counts. The result is a type (b2 in some cases), -1 to
// leave the line alone, or -100, a negative mark that the caller stores as the line's type.
int KeywordType(const FieldLine& l, int b1, int s1, int b2, int s2) {
  const int digits = l.digitCount, letters = l.letterCount, length = l.charCount;
  switch (b1) {
    case kFieldTitle:
      if (digits < 3 && length < 40) return kFieldTitle;
      if (digits > 5 && b2 == kFieldPhone && s2 > 96) return kFieldPhone;
      return -1;
    case kFieldDegree: return length < 26 ? kFieldDegree : -1;
    case kFieldDepartment:
      if (b2 == kFieldTitle && s2 >= 64) return kFieldTitle;
      return digits < 3 ? kFieldDepartment : -1;
    case kFieldCompany:
      if (digits >= 5) return -1;
      if (!l.chineseLine) return s1 > 64 ? kFieldCompany : -1;
      return l.wideCount >= 4 || length > 10 ? kFieldCompany : -1;
    case kFieldAddress:
      // A nonzero score for one of the four phone-like types, however weak, is enough to refuse
      // the address.
      if (l.keyScore[kFieldPhone] || l.keyScore[kFieldHomePhone] || l.keyScore[kFieldFax] || l.keyScore[kFieldMobile])
        return -1;
      if (l.chineseLine && length - l.keyLength[kFieldAddress] < 6) return -1;
      return kFieldAddress;
    case kFieldPostcode:
      // Ten characters with a 4-code keyword and 6 digits leave 6, under 12, and 2 to 7 digits
      // pass whatever s1 is.
      if (length - l.keyLength[kFieldPostcode] < 12 && ((s1 >= 128 && digits >= 1) || (digits >= 2 && digits <= 7)))
        return kFieldPostcode;
      return -1;
    case kFieldMailbox: return digits >= 2 ? kFieldMailbox : -1;
    case kFieldPhone:
      if (digits >= 5) return PhoneRestSmall(l, kFieldPhone, 7, false) ? kFieldPhone : -1;
      // The line has fewer than 5 digits here, so a strong runner-up takes it without going
      // through the rules of its own case.
      if (s2 > 110) return b2;
      return digits >= 2 && ShortLabelled(l, kFieldPhone, s1) ? kFieldPhone : -1;
    case kFieldHomePhone:
      return digits >= 5 && PhoneRestSmall(l, kFieldHomePhone, 8, true) ? kFieldHomePhone : -1;
    case kFieldFax: return s1 >= 128 || digits > 4 ? kFieldFax : -1;
    case kFieldMobile:
      if (letters < 15 && (digits > 10 || (s1 > 105 && digits > 2) ||
                           (digits > 4 && length - l.keyLength[kFieldMobile] - digits < 12)))
        return kFieldMobile;
      if (ShortLabelled(l, kFieldMobile, s1)) return kFieldMobile;
      return s1 > 64 ? -100 : -1;
    case kFieldEmail:
      return letters > 3 && (s1 >= 128 || Field_TextHolds(l, '@')) ? kFieldEmail : -1;
    case kFieldWeb:
      return (Field_TextHolds(l, '.') || Field_TextHolds(l, ',')) && letters > 6 ? kFieldWeb : -1;
    case kFieldMessenger: return kFieldMessenger;
    case kFieldNumber:
      if (digits > 3) return kFieldNumber;
      return s1 > 84 ? -100 : -1;
    case kFieldOther: return digits < 3 ? kFieldOther : -1;
    default: return -1;
  }
}

}  // namespace

// Counts single-byte codes other than digits on one side of a label. A positive keyEnd counts from
// the line start and the scan runs from there to the end; a negative one counts back from the line
// end, so with 12 characters and keyEnd -4 positions 0 to 7 are scanned. With 0 the scan starts at
// the line start.
int Field_SingleBytesBesideLabel(const FieldLine& l, int keyEnd) {
  const int L = std::min(Field_SpacedLength(l), kSpacedTextCodes);
  const int from = keyEnd > 0 ? keyEnd - 1 : 0;
  const int to = keyEnd > 0 ? L : std::min(L, l.charCount + keyEnd);
  int n = 0;
  for (int p = std::max(from, 0); p < to; ++p) {
    const uint16_t c = l.spacedText[p];
    n += c <= 0xFF && !Field_CodeIsDigit(c);
  }
  return n;
}

// Types the undecided lines by their two best keyword scores. The winner needs at least 64 and a
// clear lead over the runner-up; only the title and department pair may tie.
int32_t Field_DecideByKeywords(FieldContext* ctx) {
  if (!Field_ContextUsable(ctx)) return kCardBadArgument;
  for (int k = 0; k < ctx->lineCount; ++k) {
    FieldLine& l = ctx->lines[static_cast<size_t>(k)];
    if (l.type >= 0) continue;
    const int b1 = BestKeyType(l, -1, true);
    const int s1 = Field_NormalisedKeyScore(l, b1);
    // Skipping b1 makes this the runner-up, or -1 when no other type scored.
    const int b2 = BestKeyType(l, b1, false);
    const int s2 = Field_NormalisedKeyScore(l, b2);
    // A title names the department it heads ("Head of Sales", "Sales
    // Manager", 市场部经理): an even pair of the two is a title.
    const bool headed = s2 >= 64 && ((b1 == kFieldDepartment && b2 == kFieldTitle) ||
                                     (b1 == kFieldTitle && b2 == kFieldDepartment));
    if (s1 < 64 || (s1 <= s2 && !headed)) continue;
    // A headed line goes through the title rules whichever of the two scored higher. With
    // department as runner-up the phone fallback there cannot fire, so 3 or more digits leave the
    // line undecided.
    const int type = headed ? KeywordType(l, kFieldTitle, s1, kFieldDepartment, s2) : KeywordType(l, b1, s1, b2, s2);
    // Only -1 is skipped. The mark -100 is stored, and since it is negative, tests for type >= 0
    // still see the line as undecided.
    if (type == -1) continue;
    l.type = static_cast<int16_t>(type);
    Field_CountType(ctx, l, type, 1);
  }
  return 0;
}

// Selection sort by swapping, so entries may change their relative order. Indices outside the
// types and keys of 0 or less count as 0 and are not picked; they end up behind the positive ones.
void Field_SortByKeyDescending(int16_t* index, int count, const int16_t* key) {
  if (index == nullptr || key == nullptr) return;
  const auto keyOf = [&](int p) { return index[p] >= 0 && index[p] < kFieldTypes ? key[index[p]] : 0; };
  for (int p = 0; p < count; ++p) {
    int best = -1;
    for (int q = p; q < count; ++q)
      if (keyOf(q) > 0 && (best < 0 || keyOf(q) > keyOf(best))) best = q;
    if (best > p) std::swap(index[p], index[best]);
  }
}

// Runs the candidate walk on undecided lines and also on decided ones with strong e-mail or web
// hits, which may then change type. It reads hitScoreSum, so the hits must be resolved first. The
// first negative code stops the loop, with earlier lines already changed.
int32_t Field_ReviewHitCandidates(FieldContext* ctx) {
  if (!Field_ContextUsable(ctx)) return kCardBadArgument;
  for (int k = 0; k < ctx->lineCount; ++k) {
    const FieldLine& l = ctx->lines[static_cast<size_t>(k)];
    if (l.type < 0 || l.hitScoreSum[kFieldEmail] > 125 ||
        (l.type != kFieldEmail && l.hitScoreSum[kFieldWeb] > 125))
      if (const int32_t code = Field_CandidatesFromHits(ctx, k); code < 0) return code;
  }
  return 0;
}

namespace {

// The e-mail entry of the candidate walk: e-mail, the mark -100 or nothing.
int EmailCandidate(const FieldLine& l, int S) {
  const int L = std::min(Field_SpacedLength(l), kSpacedTextCodes);
  int a = -1;
  for (int p = 0; p < L; ++p)
    if (l.spacedText[p] == '@') a = p;
  const bool at = a >= 0;
  if (!at) a = L - 1;
  const bool fewAfter = at && L - 1 - a < 5;
  if (a < 2 || l.wideCount > 4 || l.letterCount < 4 || l.charCount < 9 || fewAfter)
    return at && l.type != kFieldEmail ? -100 : -1;
  if (at || S >= 511) return kFieldEmail;
  return -1;
}

}  // namespace

// Lists the types whose hit sums and counts fit, strongest first, and takes the first as the
// line's type. With no candidate the previous type stays, unless the postcode case set it.
int32_t Field_CandidatesFromHits(FieldContext* ctx, int line) {
  if (!Field_ContextUsable(ctx) || line < 0 || line >= ctx->lineCount) return kCardBadArgument;
  FieldLine& l = ctx->lines[static_cast<size_t>(line)];
  int16_t order[kFieldTypes];
  for (int t = 0; t < kFieldTypes; ++t) order[t] = static_cast<int16_t>(t);
  Field_SortByKeyDescending(order, kFieldTypes, l.hitScoreSum);
  const int digits = l.digitCount, letters = l.letterCount, length = l.charCount;
  l.candidateCount = 0;
  std::fill(std::begin(l.candidates), std::end(l.candidates), -1);
  const auto list = [&](int c) { l.candidates[l.candidateCount++] = static_cast<int16_t>(c); };
  for (int p = 0; p < kFieldTypes && l.candidateCount < kFieldTypes; ++p) {
    const int t = order[p];
    const int S = l.hitScoreSum[t];
    // The order is descending, so the first sum under 126 ends the walk. One exact hit is worth 64
    // shifted by its weight: weight 1 gives 128 and passes here, weight 2 gives 256 and passes the
    // 250 tests, weight 3 gives 512.
    if (S < 126) break;
    switch (t) {
      case kFieldTitle:
        if (digits < 5 && S > 250) list(t);
        break;
      case kFieldDegree:
        if (length < 26 && digits < 2 && S > 250) list(t);
        break;
      case kFieldDepartment:
        if ((S > 250 && digits <= 2) || (S > 500 && digits <= 4)) list(t);
        break;
      case kFieldCompany:
        if (S > 250 && (digits < 5 || (digits < 7 && letters > 24)) &&
            (length > 10 || (l.chineseLine && l.wideCount > 4)))
          list(t);
        break;
      case kFieldAddress:
        if ((!l.chineseLine || length > 3) && (S > 250 || (digits >= 1 && digits <= 4))) list(t);
        break;
      case kFieldPostcode:
        // Postcode is set directly and not listed, so a candidate from the same walk replaces it
        // below.
        if (length - l.keyLength[kFieldPostcode] < 12 && digits > 0) l.type = kFieldPostcode;
        break;
      case kFieldMailbox: case kFieldOther: list(t); break;
      case kFieldPhone:
        if (digits > 5) list(t);
        break;
      case kFieldFax:
        if (digits > 4) list(t);
        break;
      case kFieldMobile: list(digits >= 6 ? t : -100); break;
      case kFieldEmail:
        if (const int c = EmailCandidate(l, S); c != -1) list(c);
        break;
      case kFieldWeb:
        if ((letters > 6 && (Field_TextHolds(l, '.') || Field_TextHolds(l, ','))) || S > 760) list(t);
        break;
      case kFieldMessenger: case kFieldNumber:
        if (S > 250 && digits > 3) list(t);
        break;
      // Name and home phone have no case, so hits alone do not list them.
      default:
        break;
    }
  }
  if (l.candidateCount >= 2) Field_PrioritiseCandidates(ctx->lines.data(), ctx->lineCount, line);
  if (l.candidateCount >= 1) {
    l.type = l.candidates[0];
    Field_CountType(ctx, l, l.type, 1);
  }
  return 0;
}

namespace {

void KeepOnly(FieldLine& l, int at) {
  // Saved first, because the fill wipes the list it is read from.
  const int16_t c = l.candidates[at];
  std::fill(std::begin(l.candidates), std::end(l.candidates), -1);
  l.candidates[0] = c;
  l.candidateCount = 1;
}

int Find(const FieldLine& l, int type) {
  for (int i = 0; i < l.candidateCount; ++i)
    if (l.candidates[i] == type) return i;
  return -1;
}

// Whether some address hit differs in score, start or end from every hit
// of the first candidate's type.
bool AddressHasOwnHits(const FieldLine& l, int first) {
  // One keyword can serve two types and leave identical hits in both, which says nothing for the
  // address. With no address hits the answer is false.
  for (int i = 0; i < l.hitCount[kFieldAddress]; ++i) {
    bool same = false;
    for (int j = 0; j < l.hitCount[first] && !same; ++j)
      same = l.hitScore[kFieldAddress][i] == l.hitScore[first][j] &&
             l.hitStart[kFieldAddress][i] == l.hitStart[first][j] && l.hitEnd[kFieldAddress][i] == l.hitEnd[first][j];
    if (!same) return true;
  }
  return false;
}

}  // namespace

// Reduces competing candidates, in order of precedence: e-mail or web, phone or fax, then a
// leading address or title. Only a leading department or company is weighed against an address
// further down the list. The caller must pass a line with at least one candidate.
void Field_PrioritiseCandidates(FieldLine* lines, int lineCount, int line) {
  if (lines == nullptr || line < 0 || line >= lineCount) return;
  FieldLine& l = lines[line];
  int at = -1;
  for (int i = 0; i < l.candidateCount && at < 0; ++i)
    if (l.candidates[i] == kFieldEmail || l.candidates[i] == kFieldWeb) at = i;
  for (int i = 0; i < l.candidateCount && at < 0; ++i)
    if (l.candidates[i] == kFieldPhone || l.candidates[i] == kFieldFax) at = i;
  if (at >= 0) {
    KeepOnly(l, at);
    return;
  }
  const int first = l.candidates[0];
  if (first == kFieldAddress || first == kFieldTitle) {
    KeepOnly(l, 0);
    return;
  }
  if (first != kFieldDepartment && first != kFieldCompany) return;
  const int i = Find(l, kFieldAddress);
  if (i < 1) return;
  bool address = AddressHasOwnHits(l, first);
  if (!address) {
    bool colon = false;
    for (int p = 0; p < Field_SpacedLength(l) && p < kSpacedTextCodes; ++p)
      colon = colon || l.spacedText[p] == ':' || l.spacedText[p] == ',';
    // Without hits of its own the address needs 4 digits, or a single digit together with a colon
    // or comma.
    address = l.digitCount >= 4 || (colon && l.digitCount >= 1);
  }
  if (address) {
    KeepOnly(l, i);
    return;
  }
  // If the line below has address hits and this text is more than 1.2 times as high, say 13
  // against 10 (130 > 120), the address candidate is dropped here. This reads another line's
  // hitScoreSum, so all lines must be resolved beforehand.
  const int below = l.neighbours[3][0];
  if (below >= 0 && below < lineCount && below != 0 && lines[below].hitScoreSum[kFieldAddress] >= 126 &&
      10 * l.textHeight > 12 * lines[below].textHeight) {
    // Closes the gap left by the address. Since i is at least 1, candidates[0], which the caller
    // takes as type, stays put.
    for (int p = i; p + 1 < kFieldTypes; ++p) l.candidates[p] = l.candidates[p + 1];
    l.candidates[kFieldTypes - 1] = -1;
    --l.candidateCount;
  }
}
