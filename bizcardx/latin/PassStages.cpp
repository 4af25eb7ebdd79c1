// The pass table's defaults: the word passes behind the table's signatures.
#include "PassStages.h"

#include <cstdint>

#include "DictionaryChecks.h"
#include "FinalWordPass.h"
#include "LetterClasses.h"
#include "PassState.h"
#include "RereadUnresolved.h"
#include "WordGuideLines.h"
#include "post/BoxTightening.h"
#include "post/GlyphPixels.h"
#include "post/WordPostProcess.h"
#include "post/WordRegroup.h"

namespace {

// The guide lines and the re-reading of unresolved glyphs in their full
// versions, behind the table's signatures.
void WordGuideLines(LatinWordCand* word) { Latin_WordGuideLines(word, &Latin_Run().lineMetrics); }

int RereadUnresolved(int k, const LatinChar* glyph, const LatinWordCand* word, LatinChar* out) {
  const int rows[2] = {glyph->top, glyph->bottom}, columns[2] = {glyph->left, glyph->right};
  const int wordRows[2] = {word->top, word->bottom}, wordColumns[2] = {word->left, word->right};
  return Latin_RereadUnresolved(k, out, rows, columns, wordRows, wordColumns);
}

void RepairMAndRn(LatinLineResult* lines) { Latin_RepairMAndRn(lines); }

int TopJoinsLeft(const LatinBox* box) { return Latin_TopJoinsLeft(box->left, box->top, box->right, box->bottom); }

constexpr LatinPassStages kDefaults{WordGuideLines,
                                    RereadUnresolved,
                                    Latin_RegroupLineWords,
                                    Latin_PostProcessWords,
                                    Latin_TightenCharBoxes,
                                    RepairMAndRn,
                                    Latin_FinalWordPass,
                                    Latin_ClearWorkFlags,
                                    TopJoinsLeft};
LatinPassStages g_stages = kDefaults;

}  // namespace

LatinPassStages& Latin_PassStages() { return g_stages; }
const LatinPassStages& Latin_DefaultPassStages() { return kDefaults; }
