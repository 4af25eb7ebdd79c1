/*
 * Runs the Latin recogniser over one bitmap and flattens its nested lists into the caller's three
 * parallel arrays. One region node spanning the whole bitmap goes in, and a smart pointer holds
 * the result until its characters are copied. Records and marks grow by one entry for a character
 * and codes by two bytes, so the arrays must arrive in step.
 */
#include "linerec/LatinLineRoad.h"

#include <memory>

#include "latin/LineRecogniser.h"
#include "linerec/chinese/ClassTables.h"

namespace {

struct ResultFree {
  void operator()(LatinLineResult* r) const { Latin_FreeCandidateList(r); }
};

bool Printable(uint16_t c) { return c >= 0x20 && c <= 0x7F; }

}  // namespace

int Card_ReadLatinCutOut(const uint8_t* bits, int width, int height, int left, int top, const CharRecord& base,
                         std::vector<CharRecord>& records, std::vector<uint8_t>& codes, std::vector<uint8_t>& marks) {
  if (bits == nullptr || width < 1 || height < 1) return 0;
  const LatinRegionNode node{0, static_cast<int16_t>(height - 1), 0, static_cast<int16_t>(width - 1), nullptr};
  std::unique_ptr<LatinLineResult, ResultFree> result(
      Latin_RecogniseLine(bits, static_cast<int16_t>(width), static_cast<int16_t>(height), &node));
  int appended = 0;
  for (const LatinLineResult* r = result.get(); r != nullptr; r = r->next)
    for (const LatinWordSlot* s = r->lines; s != nullptr; s = s->next)
      for (const LatinWordCand* w = s->words; w != nullptr; w = w->next)
        for (const LatinChar* ch = w->chars; ch != nullptr; ch = ch->next) {
          CharRecord c = base;
          c.codeWord = 0;
          // The base record's own space flag is cleared first, so that only a word's last
          // character carries one.
          c.flags = static_cast<uint8_t>(base.flags & ~kCharSpaceAfter);
          c.top = static_cast<int16_t>(ch->top + top);
          c.left = static_cast<int16_t>(ch->left + left);
          c.height = static_cast<int16_t>(ch->bottom - ch->top + 1);
          c.width = static_cast<int16_t>(ch->right - ch->left + 1);
          if (ch->next == nullptr) c.flags |= kCharSpaceAfter;
          int pick = -1;
          for (int k = 0; k < ch->count && k < 10 && pick < 0; ++k)
            if (Printable(ch->codes[k])) pick = k;
          const uint16_t code = pick >= 0 ? ch->codes[pick] : '~';
          c.classWord = code < 0x80 ? static_cast<int16_t>(AsciiClass(static_cast<char>(code))) : -1;
          c.digitCode = 0;
          // The digit hint is sought apart from the chosen code: alternatives 'O' then '0' give
          // the text 'O' with '0' as hint.
          for (int k = 0; k < ch->count && k < 10; ++k)
            if (ch->codes[k] >= '0' && ch->codes[k] <= '9') {
              c.digitCode = ch->codes[k];
              break;
            }
          records.push_back(c);
          codes.push_back(static_cast<uint8_t>(code));
          codes.push_back(0);
          // The mark follows the first alternative's score, even when a later one supplied the
          // text; a character with no alternatives becomes '~' marked 'A'.
          marks.push_back(ch->count > 0 && ch->scores[0] > 100 ? 'D' : 'A');
          ++appended;
        }
  return appended;
}
