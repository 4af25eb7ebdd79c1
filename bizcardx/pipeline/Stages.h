// The stages the exports and the preprocessing driver call through one
// table, so that tests can script them. The defaults are the engine's own.
#pragma once

#include <cstdint>

#include "CardStages.h"
#include "RecognitionSeam.h"
#include "bizcardx/Card50.h"

struct CardStageTable {
  decltype(&Layout_FindTextBlocks) findTextBlocks;
  decltype(&Layout_BuildTextLines) buildTextLines;
  decltype(&Card_RecogniseLines) recogniseLines;
  decltype(&Card_FreeCharBuffer) freeCharBuffer;
  decltype(&Card_ClassifyFields) classifyFields;
  decltype(&Card_LoadLatinDictionaries) loadLatinDictionaries;
  decltype(&Card_FreeLatinDictionaries) freeLatinDictionaries;
};
CardStageTable& Card_Stages();
// The engine's own stages.
CardStageTable Card_DefaultStages();

// Optional observer of the preprocessing stages (the probe dumps them):
// name, pixels, width, height, bits per pixel (1 or 8).
using CardStageObserver = void (*)(const char* name, const uint8_t* pixels, int width, int height,
                                   int bits);
extern CardStageObserver Card_StageObserver;

// Record text from characters first..first+n of a result: box = union of
// their boxes, type 16, codes (traditional forms for language 1) packed into
// a GBK string, class letters copied.
void Card_FillRecordFromChars(CardField* field, const CharBuffer& result, int first, int n, int32_t language);
