// Stand-in for the field classifier, kept until that stage is built: each
// recognised line is one record of type 16.
#include "card/Card50.h"
#include "card/Stages.h"

int32_t Card_ClassifyFields(CharBuffer* result, CardField* fields, uint16_t* count,
                            const CardBox* rect, int16_t width, int16_t height) {
  if (result == nullptr || width < 1 || height < 1) return kCardBadArgument;
  if (count == nullptr || fields == nullptr) return kCardBadArgument;
  *count = 0;
  if (result->chars == nullptr || result->codes == nullptr) return 0;
  int written = 0;
  int i = 0;
  while (i < result->count && written < kCardMaxFields) {
    int j = i + 1;
    while (j < result->count && result->chars[j].row == result->chars[i].row) ++j;
    Card_FillRecordFromChars(&fields[written++], *result, i, j - i);
    i = j;
  }
  *count = static_cast<uint16_t>(written);
  return 0;
}
