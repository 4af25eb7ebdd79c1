// Digits inside Chinese lines (linerec/DigitRuns.h) on one line's nodes.
#include <vector>

#include "DigitRuns.h"
#include "class_codes.h"
#include "post_passes.h"

namespace idscanx {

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
  if (ReadDigitRuns(marks.data(), int(marks.size())) == 0) return;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const char16_t v = marks[i].value;
    if (v >= u'0' && v <= u'9' && CharValue(nodes[i]->rec.codes[0]) != v) {
      const int cls = ClassOfUnit(v);
      nodes[i]->rec.codes[0] = cls >= 0 ? uint16_t(cls) : uint16_t(kLiteral + v);
    }
  }
}

}  // namespace idscanx
