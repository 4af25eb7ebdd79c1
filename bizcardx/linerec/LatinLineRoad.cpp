#include "linerec/LatinLineRoad.h"

#include <memory>

#include "card/Card50.h"
#include "latin/LineRecogniser.h"
#include "linerec/chinese/ClassTables.h"

namespace {

struct ResultFree {
  void operator()(LatinLineResult* r) const { Latin_FreeCandidateList(r); }
};

bool Printable(uint16_t c) { return c >= 0x20 && c <= 0x7F; }

}  // namespace

int32_t Card_ReadLatinLine(CharBuffer* card, const LineImage& line, int length, int thickness) {
  if (line.bits == nullptr || length < 1 || thickness < 1) return 0;
  const LatinRegionNode node{0, static_cast<int16_t>(thickness - 1), 0, static_cast<int16_t>(length - 1), nullptr};
  std::unique_ptr<LatinLineResult, ResultFree> result(
      Latin_RecogniseLine(line.bits, static_cast<int16_t>(length), static_cast<int16_t>(thickness), &node));
  const int lineStart = card->count;
  int row = card->count > 0 ? card->chars[card->count - 1].row + 1 : 0;
  int rowStart = card->count;
  int32_t rc = 0;
  for (const LatinLineResult* r = result.get(); r != nullptr && rc == 0; r = r->next)
    for (const LatinWordSlot* s = r->lines; s != nullptr && rc == 0; s = s->next)
      for (const LatinWordCand* w = s->words; w != nullptr && rc == 0; w = w->next)
        for (const LatinChar* ch = w->chars; ch != nullptr; ch = ch->next) {
          if (card->count >= kCharRoom) {
            rc = kCardNoCharacter;
            break;
          }
          if (card->count - rowStart == 255) {
            ++row;
            rowStart = card->count;
          }
          const int i = card->count++;
          CharRecord& c = card->chars[i];
          c = CharRecord{};
          c.rowExtent = static_cast<int16_t>(thickness);
          c.row = static_cast<uint8_t>(row);
          c.indexInRow = static_cast<uint8_t>(i - rowStart);
          c.top = ch->top;
          c.left = ch->left;
          c.height = static_cast<int16_t>(ch->bottom - ch->top + 1);
          c.width = static_cast<int16_t>(ch->right - ch->left + 1);
          if (ch->next == nullptr) c.flags |= kCharSpaceAfter;
          int pick = -1;
          for (int k = 0; k < ch->count && k < 10 && pick < 0; ++k)
            if (Printable(ch->codes[k])) pick = k;
          const uint16_t code = pick >= 0 ? ch->codes[pick] : '~';
          card->codes[2 * i] = static_cast<uint8_t>(code);
          card->codes[2 * i + 1] = 0;
          card->classes[i] = ch->count > 0 && ch->scores[0] > 100 ? 'D' : 'A';
          c.classWord = code < 0x80 ? static_cast<int16_t>(AsciiClass(static_cast<char>(code))) : -1;
          for (int k = 0; k < ch->count && k < 10; ++k)
            if (ch->codes[k] >= '0' && ch->codes[k] <= '9') {
              c.digitCode = ch->codes[k];
              break;
            }
        }
  for (int i = lineStart; i < card->count;) {
    int j = i;
    while (j < card->count && card->chars[j].row == card->chars[i].row) ++j;
    for (int k = i; k < j; ++k) card->chars[k].rowLength = static_cast<uint8_t>(j - i);
    i = j;
  }
  Card_ToPageCoordinates(card->chars + lineStart, card->count - lineStart, line, 0);
  return rc;
}
