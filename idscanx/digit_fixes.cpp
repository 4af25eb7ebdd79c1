// Digits inside Chinese lines (linerec/DigitRuns.h) on one line's nodes.
#include <string_view>
#include <vector>

#include "DigitRuns.h"
#include "class_codes.h"
#include "post_passes.h"

namespace idscanx {
namespace {

constexpr std::u16string_view kOpening = u"([{\uFF08\u3010", kClosing = u")]}\uFF09\u3011";

// A bracket beside a digit that closes nothing before it or opens nothing
// after it in its row, with a digit among its candidates, is that digit (a
// Kai 1 read ']' before the 0 of 10号).
int ReadStrayBrackets(std::vector<LineMark>& m) {
  int changed = 0;
  auto digit = [&](size_t k) { return k < m.size() && m[k].value >= u'0' && m[k].value <= u'9'; };
  for (size_t i = 0; i < m.size(); ++i) {
    const size_t open = kOpening.find(m[i].value), close = kClosing.find(m[i].value);
    if ((open == kOpening.npos && close == kClosing.npos) || m[i].digit == 0) continue;
    if (!(i > 0 && m[i - 1].row == m[i].row && digit(i - 1)) && !(digit(i + 1) && m[i + 1].row == m[i].row)) continue;
    bool partner = false;
    if (close != kClosing.npos)
      for (size_t k = i; k-- > 0 && m[k].row == m[i].row;) partner |= m[k].value == kOpening[close];
    else
      for (size_t k = i + 1; k < m.size() && m[k].row == m[i].row; ++k) partner |= m[k].value == kClosing[open];
    if (partner) continue;
    m[i].value = m[i].digit;
    ++changed;
  }
  return changed;
}

}  // namespace

void FixDigitRuns(CharNode* first) {
  std::vector<CharNode*> nodes;
  std::vector<LineMark> marks;
  for (CharNode* n = first; n; n = n->next) {
    LineMark m{CharValue(n->rec.codes[0]), 0, n->rec.height, n->rec.lineIndex};
    for (int k = 1; k < 10 && n->rec.codes[k] != 0xFFFF; ++k) {
      const uint16_t v = CharValue(n->rec.codes[k]);
      if (v >= u'0' && v <= u'9') {
        m.digit = char16_t(v);
        break;
      }
    }
    nodes.push_back(n);
    marks.push_back(m);
  }
  const int strays = ReadStrayBrackets(marks);
  if (ReadDigitRuns(marks.data(), int(marks.size())) + strays == 0) return;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const char16_t v = marks[i].value;
    if (v >= u'0' && v <= u'9' && CharValue(nodes[i]->rec.codes[0]) != v) {
      const int cls = ClassOfUnit(v);
      nodes[i]->rec.codes[0] = cls >= 0 ? uint16_t(cls) : uint16_t(kLiteral + v);
    }
  }
}

}  // namespace idscanx
