/*
 * Keeps the one table of stage functions that the pipelines call through, and builds a single
 * field record from recognised characters.
 */
#include "Stages.h"

#include <algorithm>
#include <cstring>

#include "EngineState.h"

CardStageObserver Card_StageObserver = nullptr;

CardStageTable Card_DefaultStages() {
  return {Layout_FindTextBlocks, Layout_BuildTextLines, Card_RecogniseLines,
          Card_FreeCharBuffer,   Card_ClassifyFields,   Card_LoadLatinDictionaries,
          Card_FreeLatinDictionaries};
}

CardStageTable& Card_Stages() {
  // Filled on the first call and returned by reference, so a replaced entry holds for later
  // callers.
  static CardStageTable table = Card_DefaultStages();
  return table;
}

void Card_FillRecordFromChars(CardField* field, const CharBuffer& result, int first, int n, int32_t language) {
  // 255 characters take at most 510 bytes of text.
  n = std::min(n, 255);
  int16_t left = INT16_MAX;
  int16_t top = INT16_MAX;
  int right = INT16_MIN;
  int bottom = INT16_MIN;
  for (int i = first; i < first + n; ++i) {
    const CharRecord& c = result.chars[i];
    left = std::min(left, c.left);
    top = std::min(top, c.top);
    right = std::max(right, c.left + c.width - 1);
    bottom = std::max(bottom, c.top + c.height - 1);
  }
  // Without characters the limits still hold their start values, so zeros are stored instead.
  field->left = n > 0 ? left : 0;
  field->top = n > 0 ? top : 0;
  field->right = static_cast<int16_t>(n > 0 ? right : 0);
  field->bottom = static_cast<int16_t>(n > 0 ? bottom : 0);
  field->type = 16;
  field->reserved = 0;
  std::memset(field->text, 0, sizeof field->text);
  std::memset(field->classes, 0, sizeof field->classes);
  size_t at = 0;
  for (int i = first; i < first + n; ++i) {
    uint8_t lead = result.codes[2 * i];
    uint8_t trail = result.codes[2 * i + 1];
    const uint16_t drawn = result.chars[i].codeWord;
    // A nonzero codeWord other than a space replaces the code, low byte first: 0xA1B0 gives lead
    // 0xB0, trail 0xA1.
    if (language == 1 && (lead & 0x80) && drawn != 0 && drawn != 0x20) {
      lead = static_cast<uint8_t>(drawn & 0xFF);
      trail = static_cast<uint8_t>(drawn >> 8);
    }
    field->text[at++] = lead;
    if (lead & 0x80) field->text[at++] = trail;
    field->classes[i - first] = result.classes != nullptr ? result.classes[i] : 0;
  }
}
