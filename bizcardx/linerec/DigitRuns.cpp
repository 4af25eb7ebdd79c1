#include "DigitRuns.h"

#include <algorithm>

namespace {

bool Digit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool Hanzi(char16_t c) { return c >= 0x4E00 && c <= 0x9FFF; }

// The digit a mark's shape stands for, or 0.
char16_t LookAlike(char16_t c) {
  switch (c) {
    case u'O': case u'o': case u'Q': case u'\u25CB': case u'\u3007': case u'\uFF2F': return u'0';
    case u'l': case u'I': case u'i': case u'|': case u'!': case u']': case u'[': case u'\uFF29': case u'\uFF4C':
      return u'1';
    case u'Z': case u'z': return u'2';
    case u'S': case u's': return u'5';
    case u'b': case u'G': return u'6';
    case u'B': return u'8';
    case u'g': case u'q': return u'9';
    default: return 0;
  }
}

// A mark of a run: a digit, a Latin letter or a look-alike.
bool RunMark(char16_t c) {
  return Digit(c) || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || LookAlike(c) != 0;
}

bool UnitAt(const LineMark* m, int k, int end) {
  if (k >= end) return false;
  switch (m[k].value) {
    case u'号': case u'楼': case u'室': case u'房': case u'栋': case u'幢': case u'层':
      return true;
    case u'单':
      return k + 1 < end && m[k + 1].value == u'元';
    default:
      return false;
  }
}

// A letter or mark a 1 is misread as; not '|', which also parts numbers.
bool OneLike(char16_t c) { return c != u'|' && LookAlike(c) == u'1'; }

// A row without hanzi (a number, an address in Latin letters): only a mark
// like a 1 with a digit on either side, as an 'l' or an 'I' never stands
// inside a number.
int ReadLatinRow(LineMark* m, int end) {
  int changed = 0;
  for (int i = 1; i + 1 < end; ++i)
    if (OneLike(m[i].value) && Digit(m[i - 1].value) && Digit(m[i + 1].value)) {
      m[i].value = u'1';
      ++changed;
    }
  return changed;
}

int ReadRow(LineMark* m, int end) {
  if (std::none_of(m, m + end, [](const LineMark& k) { return Hanzi(k.value); })) return ReadLatinRow(m, end);
  int changed = 0;
  for (int a = 0; a < end;) {
    if (!RunMark(m[a].value)) {
      ++a;
      continue;
    }
    int b = a;
    int tallest = 0, digits = 0, letters = 0;
    while (b < end && RunMark(m[b].value)) {
      if (Digit(m[b].value)) {
        tallest = std::max(tallest, m[b].height);
        ++digits;
      } else if (!OneLike(m[b].value)) {
        ++letters;
      }
      ++b;
    }
    const bool unitAfter = UnitAt(m, b, end);
    // From `convertibleFrom` on, every mark up to the unit is a digit or can read as one.
    int convertibleFrom = b;
    while (convertibleFrom > a && (Digit(m[convertibleFrom - 1].value) || m[convertibleFrom - 1].digit != 0 ||
                                   LookAlike(m[convertibleFrom - 1].value) != 0))
      --convertibleFrom;
    for (int i = a; i < b; ++i) {
      const char16_t c = m[i].value;
      if (Digit(c)) continue;
      const char16_t to = m[i].digit != 0 ? m[i].digit : LookAlike(c);
      if (to == 0 || 4 * m[i].height < 3 * tallest) continue;
      const bool before = std::any_of(m + a, m + i, [](const LineMark& k) { return Digit(k.value); });
      const bool after = std::any_of(m + i + 1, m + b, [](const LineMark& k) { return Digit(k.value); });
      // A 1 read as 'l' or 'I' at either end of a number ("l39", "802l").
      const bool endOfNumber = (i == a || i == b - 1) && digits >= 2 && letters == 0 && OneLike(c);
      if ((before && after) || (unitAfter && i >= convertibleFrom) || endOfNumber) {
        m[i].value = to;
        ++changed;
      }
    }
    a = b;
  }
  return changed;
}

}  // namespace

int ReadDigitRuns(LineMark* marks, int n) {
  int changed = 0;
  for (int a = 0; a < n;) {
    int b = a + 1;
    while (b < n && marks[b].row == marks[a].row) ++b;
    changed += ReadRow(marks + a, b - a);
    a = b;
  }
  return changed;
}
