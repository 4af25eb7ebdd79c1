/*
 * Turns the recognised characters of postcode, phone, fax and mobile fields into plain dial
 * strings, editing a RecordRun in place. Each cleaner at the end runs a chain of steps that
 * replace characters, mark them deleted, or split a record and append the new one to the run. The
 * steps share one convention: a 'p' in the text stands for the start of an extension. Order
 * matters, since digits must be repaired before the splitting steps count them, and spaces, dashes
 * and punctuation must survive until those steps have used them. Field_KeepDialChars then strips
 * the rest and, except for postcodes, short records are dropped.
 */
#include "fields/Numbers.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "fields/TextCoding.h"

namespace {

uint8_t ByteOf(const FieldRecord& r, int i) { return Field_Byte(RecordChar(r, i)); }
bool DigitAt(const FieldRecord& r, int i) { return Field_IsDigit(ByteOf(r, i)); }
// A box's mark can hold a digit character, which Field_FixDigitConfusions prefers to its own
// look-alike table.
bool HasDigitMark(const FieldRecord& r, int i) {
  return r.charBoxes[i].mark >= '0' && r.charBoxes[i].mark <= '9';
}
// Measures across the reading direction, so that narrow and wide digits of a line compare as
// equals.
int SizeOf(const FieldRecord& r, int i) {
  return r.vertical ? r.charBoxes[i].width : r.charBoxes[i].height;
}

// Runs step on every record of the line, then removes deleted characters.
template <typename Step>
int32_t EachRecord(RecordRun* run, Step step) {
  if (run == nullptr || run->records == nullptr) return kCardBadArgument;
  // Deleted characters keep their positions until the step has finished with a record, so a step
  // can delete while it walks by index.
  const int count = run->count;
  for (int k = 0; k < count; ++k) {
    step((*run)[k]);
    Field_RemoveDeletedChars((*run)[k]);
  }
  return 0;
}

struct PartCount {
  int digits = 0;
  bool parenthesis = false;
  bool extension = false;
};

// Covers from up to but not including to. A slash can be counted as a digit because it may be a
// misread 7.
PartCount CountPart(const FieldRecord& r, int from, int to, bool slashIsDigit) {
  PartCount c;
  for (int i = from; i < to; ++i) {
    const uint8_t b = ByteOf(r, i);
    if (Field_IsDigit(b) || (slashIsDigit && b == '/')) ++c.digits;
    if (b == '(' || b == ')') c.parenthesis = true;
    if (b == 'p') c.extension = true;
  }
  return c;
}

// Splits each record at its first 10 separators, taken from the last; the
// part after a separator becomes a record of its own when both parts hold
// enough digits.
void SplitAtSeparators(RecordRun* run, std::initializer_list<uint8_t> separators,
                       bool slashDigits, bool lastAfterSlash, bool markAfter) {
  // The count is taken before any split, so the appended records are not split again.
  const int count = run->count;
  for (int k = 0; k < count; ++k) {
    FieldRecord& r = (*run)[k];
    std::vector<int> at;
    const int n = RecordLength(r);
    for (int i = 0; i < n && at.size() < 10; ++i)
      if (std::find(separators.begin(), separators.end(), ByteOf(r, i)) != separators.end())
        at.push_back(i);
    // Going from the last separator backwards keeps the earlier positions valid while r gets
    // shorter. The part before reaches back only to the previous separator, but the part after
    // runs to the present end of r, including pieces whose separators were refused.
    for (int j = static_cast<int>(at.size()) - 1; j >= 0; --j) {
      const int s = at[static_cast<size_t>(j)];
      const int from = j > 0 ? at[static_cast<size_t>(j - 1)] + 1 : 0;
      const int end = RecordLength(r);
      const bool last = j == static_cast<int>(at.size()) - 1;
      const PartCount before = CountPart(r, from, s, slashDigits);
      const PartCount after = CountPart(r, s + 1, end, slashDigits && !(lastAfterSlash && last));
      // At least 7 digits are needed on each side, or 9 where parentheses or an extension add
      // digits to a part. In "021.1234.5678" the parts before the dots hold 3 and 4 digits, so it
      // stays whole.
      const int needAfter = markAfter && after.extension ? 8 : 6;
      const int needBefore = before.parenthesis ? 8 : 6;
      if (after.digits <= needAfter || before.digits <= needBefore || !run->CanSplit()) continue;
      // The tail has to be taken before r is cut, and the count raised only once the new record is
      // filled.
      RecordTakeTail((*run)[run->count], r, s + 1);
      ++run->count;
      RecordCutAt(r, s);
    }
  }
}

const uint8_t kZhuan[2] = {0xD7, 0xAA}, kZhuanT[2] = {0xDE, 0x44};
const uint8_t kNei[2] = {0xC4, 0xDA}, kXian[2] = {0xCF, 0xDF};
const uint8_t kNeiT[2] = {0x83, 0xC8}, kXianT[2] = {0xBE, 0x80};
const uint8_t kFen[2] = {0xB7, 0xD6}, kJi[2] = {0xBB, 0xFA}, kJiT[2] = {0x99, 0x43};

// Past the end it answers false, so callers may look one character ahead freely.
bool Is(const FieldRecord& r, int i, const uint8_t* code) {
  return i < RecordLength(r) && Field_Is(RecordChar(r, i), code[0], code[1]);
}

}  // namespace

// Reduces each way of writing an extension to a single 'p': "65432100ext.12" becomes
// "65432100p12". The extra character pairs are tried only for a traditional run.
int32_t Field_MarkExtensions(RecordRun* run) {
  const bool traditional = run != nullptr && run->traditional;
  return EachRecord(run, [traditional](FieldRecord& r) {
    const int n = RecordLength(r);
    for (int i = 0; i < n; ++i) {
      const uint8_t b = ByteOf(r, i);
      // Setting bit 0x20 folds capitals to small letters; past the end it gives 0, which matches
      // nothing.
      const auto lower = [&](int k) { return k < n ? ByteOf(r, k) | 0x20 : 0; };
      if (b == '*' || b == '#' || b == '~' || b == 'x' || Is(r, i, kZhuan) ||
          (traditional && Is(r, i, kZhuanT))) {
        RecordSet(r, i, 'p');
      } else if ((Is(r, i, kNei) && Is(r, i + 1, kXian)) ||
                 (traditional && Is(r, i, kNeiT) && Is(r, i + 1, kXianT))) {
        RecordSet(r, i, 'p');
        // The index moves along with each deletion, so the swallowed characters are not examined
        // as labels themselves.
        RecordDelete(r, ++i);
      } else if (Is(r, i, kFen) && (Is(r, i + 1, kJi) || (traditional && Is(r, i + 1, kJiT)))) {
        RecordSet(r, i, 'p');
        RecordDelete(r, ++i);
        if (i + 1 < n && ByteOf(r, i + 1) == ':') RecordDelete(r, ++i);
      } else if ((b == 'e' || b == 'E') && lower(i + 1) == 'x') {
        RecordSet(r, i, 'p');
        RecordDelete(r, ++i);
        if (lower(i + 1) == 't') {
          RecordDelete(r, ++i);
          if (i + 1 < n && (ByteOf(r, i + 1) == '.' || ByteOf(r, i + 1) == ':')) RecordDelete(r, ++i);
        } else if (i + 1 < n && ByteOf(r, i + 1) == '.') {
          RecordDelete(r, ++i);
        }
      }
    }
  });
}

namespace {

// The digit a letter or mark of a number stands for, 0 when none.
uint8_t DigitLookAlike(uint8_t c, bool vertical) {
  if (c == 'O' || c == 'o' || (c == 'C' && vertical)) return '0';
  if (c == 'I' || c == 'l' || c == 'i' || c == '!' || c == '|' || c == '[' || c == ']') return '1';
  if (c == 'z' || c == 'Z') return '2';
  if (c == 'S') return '5';
  if (c == 'q' || c == 'g') return '9';
  // Case matters: 'b' becomes 6 while 'B' becomes 8.
  if (c == 'e' || c == 'b') return '6';
  if (c == 'a' || c == 'B' || c == 's') return '8';
  return 0;
}

// A record that is a number throughout: at least three digits, at least
// seven digits and look-alikes together, no wide character, and every letter
// a digit look-alike, at most twice as many as the digits. Its look-alikes
// are taken whatever their size: a face with old-style figures sets 0, 1 and
// 2 at x-height and 3, 5, 7, 9 below the line.
bool WholeNumber(const FieldRecord& r, int n) {
  int digits = 0, alikes = 0;
  for (int i = 0; i < n; ++i) {
    if (Field_IsWide(RecordChar(r, i))) return false;
    const uint8_t c = ByteOf(r, i);
    if (Field_IsDigit(c)) ++digits;
    else if (DigitLookAlike(c, r.vertical) != 0) ++alikes;
    else if (Field_IsLetter(c)) return false;
  }
  // "O2l-6543" has five digits and two look-alikes, seven together, and passes; the dash neither
  // counts nor disqualifies.
  return digits >= 3 && digits + alikes >= 7 && alikes <= 2 * digits;
}

// Whether the ')' at i closes a group of digits only, as an area code's
// "(021)" does; one that closes none ("('021-)709") is a misread digit.
bool ClosesAGroup(const FieldRecord& r, int i) {
  int k = i - 1;
  while (k >= 0 && DigitAt(r, k)) --k;
  // At least one digit must lie between the parentheses, so "()" is no group.
  return k >= 0 && k < i - 1 && ByteOf(r, k) == '(';
}

bool OneLookAlike(uint8_t c) { return c == 'l' || c == 'I' || c == 'i' || c == '!' || c == '|'; }

// The gap between characters a and b of a record, along its direction.
int GapBetween(const FieldRecord& r, int a, int b) {
  // The result is negative when the two boxes overlap.
  const CharBox& x = r.charBoxes[a];
  const CharBox& y = r.charBoxes[b];
  return r.vertical ? y.top - (x.top + x.height) : y.left - (x.left + x.width);
}

// A pictogram or a label's colon read as a mark standing apart (farther from
// the number than the number's first two characters are from each other, so
// not on a letter-spaced card) in front of a number that dials out or starts
// as a Chinese trunk or mobile number does ("O +1 917…", "l 0571…",
// "O I36…", "0 137…"): no number starts with a digit apart from such a start.
bool LeadingMark(const FieldRecord& r, int n) {
  const uint8_t c = ByteOf(r, 0);
  if (c != '0' && DigitLookAlike(c, r.vertical) == 0) return false;
  int next = 1;
  while (next < n && ByteOf(r, next) == ' ') ++next;
  int after = next + 1;
  while (after < n && ByteOf(r, after) == ' ') ++after;
  if (after >= n) return false;
  const int gap = GapBetween(r, 0, next);
  // The mark must stand off by more than a third of the next character's size and more than twice
  // the following gap. With size 30, a gap of 12 and a following gap of 4, 36 > 30 and 12 > 8, so
  // it is apart.
  if (3 * gap <= SizeOf(r, next) || gap <= 2 * std::max(0, GapBetween(r, next, after))) return false;
  const uint8_t first = ByteOf(r, next);
  if (first == '+' || first == '1' || OneLookAlike(first)) return true;
  // A real '0' in front of another zero is kept, since it may belong to the number; only a
  // look-alike is dropped there.
  return c != '0' && (first == '0' || first == 'O' || first == 'o');
}

}  // namespace

// Replaces look-alike letters by digits where the surroundings suggest a number. It works from
// left to right and sees its own replacements, so in "2OO" the first O becomes 0 and then supports
// the second.
int32_t Field_FixDigitConfusions(RecordRun* run) {
  return EachRecord(run, [](FieldRecord& r) {
    const int n = RecordLength(r);
    const bool whole = WholeNumber(r, n);
    int from = 0;
    // The deleted mark is still in the text at this point, so from makes the later loop skip it.
    if (whole && LeadingMark(r, n)) RecordDelete(r, from++);
    int sum = 0, digits = 0;
    // One digit marked 99 is enough to switch off the size test for the whole record.
    bool untrusted = false;
    for (int i = 0; i < n; ++i)
      if (DigitAt(r, i)) {
        sum += SizeOf(r, i);
        ++digits;
        untrusted = untrusted || r.charBoxes[i].mark == 99;
      }
    const int mean = digits > 0 ? sum / digits : 0;
    for (int i = from; i < n; ++i) {
      const uint8_t c = ByteOf(r, i);
      if (c == '(' && i + 2 < n && ByteOf(r, i + 1) == 'X' && ByteOf(r, i + 2) == ')') {
        RecordSet(r, i, '0');
        RecordSet(r, i + 1, '0');
        RecordDelete(r, i + 2);
        i += 2;
        continue;
      }
      if (Field_IsDigit(c) && !Field_IsWide(RecordChar(r, i))) continue;
      const auto digitOrMark = [&](int k) { return DigitAt(r, k) || HasDigitMark(r, k); };
      // Outside a whole number, a character needs a digit next to it, or one position further with
      // a non-letter between. To the right a digit mark also counts as a digit, and the character
      // between must have no mark.
      const bool candidate =
          whole || (i >= 1 && DigitAt(r, i - 1)) ||
          (i >= 2 && !Field_IsLetter(ByteOf(r, i - 1)) && DigitAt(r, i - 2)) ||
          (i <= n - 2 && digitOrMark(i + 1)) ||
          (i <= n - 3 && !Field_IsLetter(ByteOf(r, i + 1)) && r.charBoxes[i + 1].mark == 0 &&
           digitOrMark(i + 2));
      if (!candidate) continue;
      const int s = SizeOf(r, i);
      // The size must be within about a tenth of the digits' mean, plus a little slack for small
      // sizes: a mean of 30 admits 27 to 34.
      const bool passes =
          untrusted || whole || (digits > 0 && 9 * mean < 10 * s + 10 && 9 * s < 10 * mean + 10);
      if (!passes) continue;
      // Inside a number a '+' is a misread dash: only a number's start dials out.
      if (c == '+' && whole && i >= 1 && DigitAt(r, i - 1)) {
        RecordSet(r, i, '-');
        continue;
      }
      uint8_t to = 0;
      // Slashes, opening parentheses and a ')' that closes a digit group keep their meaning even
      // when the box carries a digit mark, because later steps rely on them.
      if (HasDigitMark(r, i) && c != '/' && c != '(' && (c != ')' || !ClosesAGroup(r, i)))
        to = static_cast<uint8_t>(r.charBoxes[i].mark);
      else to = DigitLookAlike(c, r.vertical);
      if (to != 0) RecordSet(r, i, to);
    }
  });
}

// Removes parentheses whose content is a label or a single digit, such as "(Fax)" or "(0)", and
// leaves others such as the area code "(021)" for the later steps.
int32_t Field_DropParentheses(RecordRun* run) {
  return EachRecord(run, [](FieldRecord& r) {
    const int n = RecordLength(r);
    for (int open = 0; open < n; ++open) {
      if (ByteOf(r, open) != '(') continue;
      int close = open + 1;
      // Stops at the last character even if no ')' was found. Another '(' on the way becomes the
      // new start, so the innermost pair is judged.
      while (close < n - 1 && ByteOf(r, close) != ')') {
        if (ByteOf(r, close) == '(') open = close;
        ++close;
      }
      if (close >= n) break;  // '(' is the last character
      const bool closed = ByteOf(r, close) == ')';
      int count = 0, letters = 0, digits = 0, wide = 0;
      for (int i = open + 1; i < (closed ? close : close + 1); ++i) {
        ++count;
        const uint8_t b = ByteOf(r, i);
        // An 'o' is left out of the letters because it may well be a zero.
        if (Field_IsLetter(b) && b != 'o' && b != 'O') ++letters;
        if (Field_IsDigit(b)) ++digits;
        if (Field_IsWide(RecordChar(r, i))) ++wide;
      }
      const bool ends = close == n - 1;
      const bool chineseLabel = wide >= 1 && count - wide <= 3;
      // "(Fax)" has 3 letters of 3 characters, and 6 > 3 drops it. Empty parentheses meet none of
      // the conditions and stay.
      if (chineseLabel || 2 * letters > count || (count == 1 && digits == 1)) {
        for (int i = open; i < close; ++i) RecordDelete(r, i);
        // In the middle of a record the ')' becomes a space instead of vanishing, which keeps the
        // text on both sides apart for Field_SplitAtSpaces. Between a Chinese label and another
        // wide character no gap is needed.
        const bool wideNext = !ends && Field_IsWide(RecordChar(r, close + 1));
        if (ends || (chineseLabel && wideNext)) RecordDelete(r, close);
        else RecordSet(r, close, ' ');
      } else if (!closed && open > 7) {
        // An unclosed '(' after at least eight characters is taken as trailing text and cut off to
        // the end; nearer the start it is kept.
        for (int i = open; i < n; ++i) RecordDelete(r, i);
      }
      open = close;
    }
  });
}

int32_t Field_SplitAtPunctuation(RecordRun* run) {
  if (run == nullptr || run->records == nullptr) return kCardBadArgument;
  SplitAtSeparators(run, {',', '.', ';'}, true, false, true);
  return 0;
}

// In "021 65432100 021 65432200" the last space has only 3 digits before it and is refused, but
// the middle one has 8 before and 11 after, so the record splits there.
int32_t Field_SplitAtSpaces(RecordRun* run) {
  if (run == nullptr || run->records == nullptr) return kCardBadArgument;
  SplitAtSeparators(run, {' '}, true, true, true);
  return 0;
}

// Slashes do not count as digits here, so both numbers must have at least 7 real ones. A slash
// that did not split is then taken as a misread 7.
int32_t Field_SplitMobilesAtSlashes(RecordRun* run) {
  if (run == nullptr || run->records == nullptr) return kCardBadArgument;
  SplitAtSeparators(run, {'/'}, false, false, false);
  return EachRecord(run, [](FieldRecord& r) {
    for (int i = 0; i < RecordLength(r); ++i)
      if (ByteOf(r, i) == '/') RecordSet(r, i, '7');
  });
}

// Handles a record with exactly one slash, which may part two full numbers or a number from the
// differing end of a second one. Other records are left unchanged, as are those with too few
// digits before the slash.
int32_t Field_SplitAtSlash(RecordRun* run) {
  if (run == nullptr || run->records == nullptr) return kCardBadArgument;
  const int count = run->count;
  for (int k = 0; k < count; ++k) {
    FieldRecord& r = (*run)[k];
    const int n = RecordLength(r);
    int slash = -1, slashes = 0;
    for (int i = 0; i < n; ++i)
      if (ByteOf(r, i) == '/') {
        slash = i;
        ++slashes;
      }
    if (slashes != 1) continue;
    int stop = slash + 1;
    while (stop < n && ByteOf(r, stop) != 'p') ++stop;
    int before = 0, after = 0;
    bool parenthesis = false;
    for (int i = 0; i < slash; ++i) {
      before += DigitAt(r, i) ? 1 : 0;
      parenthesis = parenthesis || ByteOf(r, i) == '(' || ByteOf(r, i) == ')';
    }
    for (int i = slash + 1; i < stop; ++i) after += DigitAt(r, i) ? 1 : 0;
    const bool extension = stop < n;
    if (before <= (parenthesis ? 8 : 6)) continue;
    // A second number sharing the first one's prefix: the part before less
    // its last `drop` characters, then the part after.
    const auto sharedPrefix = [&](int drop) {
      // The drop counts characters, not digits, and must not reach back beyond the start of the
      // record.
      if (!run->CanSplit() || drop > slash) return;
      FieldRecord& to = (*run)[run->count++];
      to.box = r.box;
      to.type = r.type;
      to.vertical = r.vertical;
      to.pieceCount = 1;
      to.pieces[0] = r.box;
      // The new record has to be empty before characters are appended to it.
      RecordTerminate(to, 0);
      for (int i = 0; i < slash - drop; ++i)
        RecordAppend(to, r.text[2 * i], r.text[2 * i + 1], r.classes[i], r.charBoxes[i]);
      for (int i = slash + 1; i < n; ++i)
        RecordAppend(to, r.text[2 * i], r.text[2 * i + 1], r.classes[i], r.charBoxes[i]);
    };
    if (extension) {
      // With an extension only a four-digit ending is accepted: "65432100/2200p12" becomes
      // "65432100" and "65432200p12".
      if (after != 4) continue;
      sharedPrefix(4);
      RecordTerminate(r, slash);
    } else if (after < 7) {
      // "65432100/01" gives the second number "65432101". This has to come before the cut, because
      // sharedPrefix reads the ending from r. Endings of other lengths are cut off without making
      // a record.
      if (before >= 8 && after >= 2 && after <= 4) sharedPrefix(after);
      RecordTerminate(r, slash);
    } else {
      // Seven or more digits after the slash make a number of their own. The first record is cut
      // at the slash even if the run has no room for another.
      if (run->CanSplit()) RecordTakeTail((*run)[run->count++], r, slash + 1);
      RecordCutAt(r, slash);
    }
  }
  return 0;
}

// Only the last dash found is considered: "021-65432100-123" becomes "021-65432100p123", because 8
// digits lie between the dashes and 3 after. In "021-6543-2100" just 4 lie between, so it stays as
// it is.
int32_t Field_ExtensionAfterDash(RecordRun* run) {
  return EachRecord(run, [](FieldRecord& r) {
    const int n = RecordLength(r);
    std::vector<int> dashes;
    for (int i = 0; i < n && dashes.size() < 10; ++i)
      if (ByteOf(r, i) == '-' || ByteOf(r, i) == '_') dashes.push_back(i);
    if (dashes.empty()) return;
    const int d = dashes.back();
    const int from = dashes.size() > 1 ? dashes[dashes.size() - 2] + 1 : 0;
    const PartCount after = CountPart(r, d + 1, n, false);
    const PartCount before = CountPart(r, from, d, false);
    if (after.digits >= 1 && after.digits <= 4 && before.digits > (before.parenthesis ? 8 : 6))
      RecordSet(r, d, 'p');
  });
}

int32_t Field_KeepDialChars(RecordRun* run) {
  return EachRecord(run, [](FieldRecord& r) {
    int n = RecordLength(r);
    for (int i = 0; i < n; ++i) {
      const uint8_t b = ByteOf(r, i);
      if (!Field_IsDigit(b) && b != '+' && b != '/' && b != 'p') RecordDelete(r, i);
    }
    // The characters must be compacted first, so that the position test below counts only what
    // remains of the number.
    Field_RemoveDeletedChars(r);
    n = RecordLength(r);
    // A 'p' is kept only with at least six characters before it and a digit right after it.
    for (int i = 0; i < n; ++i)
      if (ByteOf(r, i) == 'p' && (i < 6 || i + 1 >= n || !DigitAt(r, i + 1))) RecordDelete(r, i);
  });
}

// Closes the gaps in order as it goes, keeping records of six or more characters. The slots left
// over at the end are emptied and the count lowered, which may leave an empty run.
int32_t Field_DropShortRecords(RecordRun* run) {
  if (run == nullptr || run->records == nullptr) return kCardBadArgument;
  int kept = 0;
  for (int k = 0; k < run->count; ++k) {
    if (RecordLength((*run)[k]) < 6) continue;
    if (kept != k) RecordCopy((*run)[kept], (*run)[k]);
    ++kept;
  }
  for (int k = kept; k < run->count; ++k) RecordTerminate((*run)[k], 0);
  run->count = kept;
  return 0;
}

namespace {

using Step = int32_t (*)(RecordRun*);

// Ends at the first negative code; changes made by the earlier steps remain.
int32_t RunChain(RecordRun* run, std::initializer_list<Step> steps) {
  for (Step step : steps)
    if (const int32_t code = step(run); code < 0) return code;
  return 0;
}

}  // namespace

int32_t Field_CleanPostcode(RecordRun* run) {
  if (const int32_t code = Field_FixDigitConfusions(run); code < 0) return code;
  // This must come before Field_KeepDialChars, which would let the slash through.
  EachRecord(run, [](FieldRecord& r) {
    for (int i = 0; i < RecordLength(r); ++i)
      if (ByteOf(r, i) == '/') RecordSet(r, i, '7');
  });
  if (const int32_t code = Field_KeepDialChars(run); code < 0) return code;
  // Only the first record is measured; under five characters the whole run is emptied.
  if (RecordLength((*run)[0]) < 5) run->count = 0;
  return 0;
}

// Extensions are marked first because the digit step would turn the 'e' of "ext" into a 6. The
// dash step comes before Field_KeepDialChars, which deletes dashes.
int32_t Field_CleanPhone(RecordRun* run) {
  return RunChain(run, {Field_MarkExtensions, Field_FixDigitConfusions, Field_DropParentheses,
                        Field_SplitAtPunctuation, Field_SplitAtSpaces, Field_SplitAtSlash,
                        Field_ExtensionAfterDash, Field_KeepDialChars, Field_DropShortRecords});
}

// No step here splits, so a record yields at most one number.
int32_t Field_CleanHomePhone(RecordRun* run) {
  return RunChain(run, {Field_FixDigitConfusions, Field_DropParentheses, Field_KeepDialChars,
                        Field_DropShortRecords});
}

// Written labels are not turned into 'p' here, but a short group after a dash still is.
int32_t Field_CleanFax(RecordRun* run) {
  return RunChain(run, {Field_FixDigitConfusions, Field_DropParentheses, Field_SplitAtPunctuation,
                        Field_SplitAtSpaces, Field_SplitAtSlash, Field_ExtensionAfterDash,
                        Field_KeepDialChars, Field_DropShortRecords});
}

// Parentheses are judged before the digits are repaired, so letters such as 'g' or 'l' in a label
// still count as letters. Slashes only separate full numbers here; there is no shared prefix as in
// Field_SplitAtSlash.
int32_t Field_CleanMobile(RecordRun* run) {
  return RunChain(run, {Field_DropParentheses, Field_FixDigitConfusions, Field_SplitAtPunctuation,
                        Field_SplitAtSpaces, Field_SplitMobilesAtSlashes, Field_KeepDialChars,
                        Field_DropShortRecords});
}
