// Graphic marks in front of a line (a pin before an address, a handset
// before a number, an envelope before an e-mail) are read as a character or
// two; they are not text and never start a value. A mark stands apart from
// the line by a word gap and is taller than every character of the rest,
// or was read as one doubtful Latin character, or is a Latin letter or a
// symbol on its own in front of Chinese text.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fields/ContextInternals.h"
#include "fields/Fields.h"
#include "fields/TextCoding.h"

namespace {

const uint8_t* CodeAt(const CharBuffer& r, int i) { return r.codes + 2 * i; }
int RightOf(const CharRecord& c) { return c.left + c.width; }

// The number of records (0, 1 or 2) that lead the line of n records from
// first as a mark.
int LeadingMark(const CharBuffer& r, int first, int n) {
  const CharRecord* c = r.chars + first;
  if (n < 4 || (c[0].flags & kCharVerticalLine) != 0) return 0;
  std::vector<int> gaps;
  for (int i = 2; i + 1 < n; ++i) gaps.push_back(c[i + 1].left - RightOf(c[i]));
  std::nth_element(gaps.begin(), gaps.begin() + long(gaps.size() / 2), gaps.end());
  const int usualGap = gaps.empty() ? 0 : std::max(gaps[gaps.size() / 2], 0);
  // The lead piece ends in a word gap after its first or second record;
  // symbols need only stand further off than the letters of the line.
  const auto symbol = [&](int i) {
    const uint8_t b = Field_Byte(CodeAt(r, first + i));
    return b != 0 && !Field_IsLetter(b) && !Field_IsDigit(b);
  };
  int m = 0;
  for (int k = 1; k <= 2 && m == 0; ++k) {
    const int gap = c[k].left - RightOf(c[k - 1]);
    const bool symbols = symbol(0) && (k == 1 || symbol(1));
    if ((c[k - 1].flags & kCharSpaceAfter) != 0 || gap >= std::max(c[k].height / 4, 2 * usualGap + 1) ||
        (symbols && gap > usualGap + 1))
      m = k;
  }
  if (m == 0 || n - m < 3) return 0;
  int restHeight = 0, wide = 0;
  for (int i = m; i < n; ++i) {
    restHeight = std::max<int>(restHeight, c[i].height);
    wide += Field_IsWide(CodeAt(r, first + i)) ? 1 : 0;
  }
  int top = c[0].top, bottom = c[0].top + c[0].height;
  bool letters = false, digits = false, doubtful = false, wideMark = false;
  for (int i = 0; i < m; ++i) {
    top = std::min<int>(top, c[i].top);
    bottom = std::max(bottom, c[i].top + c[i].height);
    const uint8_t* code = CodeAt(r, first + i);
    wideMark = wideMark || Field_IsWide(code);
    letters = letters || Field_IsLetter(Field_Byte(code));
    digits = digits || Field_IsDigit(Field_Byte(code));
    doubtful = doubtful || r.classes[first + i] == 'D';
  }
  // A Chinese word, a label before its colon or the start of a number is
  // text.
  const uint8_t last = Field_Byte(CodeAt(r, first + m - 1)), next = Field_Byte(CodeAt(r, first + m));
  const uint8_t lead = Field_Byte(CodeAt(r, first));
  const bool numberStart = lead == '+' || ((last == '(' || last == '#') && Field_IsDigit(next));
  if (wideMark || last == ':' || next == ':' || numberStart) return 0;
  // One mark before a number that opens with '+' or a trunk '0' of its own
  // ("0 028-...", "O +1 650 ...") is no digit of it.
  if (m == 1 && (next == '+' || (next == '0' && (lead == '0' || lead == 'O' || lead == 'o')))) {
    int restDigits = 0, restLetters = 0;
    for (int i = m; i < n; ++i) {
      const uint8_t b = Field_Byte(CodeAt(r, first + i));
      restDigits += Field_IsDigit(b) ? 1 : 0;
      restLetters += Field_IsLetter(b) ? 1 : 0;
    }
    if (restDigits >= 7 && restLetters <= 1) return 1;
  }
  const int height = bottom - top;
  if (height * 100 > restHeight * 108) return m;
  // A doubtful reading of one mark; a digit only when it is as wide as a
  // mark (a narrow 1 in front of a street is text).
  if (doubtful && m == 1 && (!digits || c[0].width * 10 >= c[0].height * 6)) return 1;
  // A Latin letter, a digit or a symbol on its own in front of Chinese
  // text.
  if (wide * 10 >= (n - m) * 6) return m;
  return letters || digits ? 0 : m;
}

// Removes records first..first+m-1; the rest of their line moves down.
void DropRecords(CharBuffer* r, int first, int n, int m) {
  const int tail = r->count - first - m;
  std::memmove(r->chars + first, r->chars + first + m, size_t(tail) * sizeof(CharRecord));
  std::memmove(r->codes + 2 * first, r->codes + 2 * (first + m), size_t(tail) * 2);
  std::memmove(r->classes + first, r->classes + first + m, size_t(tail));
  r->count = static_cast<uint16_t>(r->count - m);
  for (int i = first; i < first + n - m; ++i) {
    r->chars[i].rowLength = static_cast<uint8_t>(n - m);
    r->chars[i].indexInRow = static_cast<uint8_t>(i - first);
  }
}

}  // namespace

void Card_DropLeadingMarks(CharBuffer* result) {
  if (result == nullptr || result->chars == nullptr || result->codes == nullptr || result->classes == nullptr)
    return;
  for (int first = 0;;) {
    const int n = Card_LineLengthAt(*result, first);
    if (n == 0) break;
    const int m = LeadingMark(*result, first, n);
    if (m > 0) DropRecords(result, first, n, m);
    first += n - m;
  }
}
