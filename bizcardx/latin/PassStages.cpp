// The pass table's defaults: the word passes behind the table's signatures.
#include "PassStages.h"

#include <cstdint>

#include "DictionaryChecks.h"
#include "FinalWordPass.h"
#include "LetterClasses.h"
#include "PassState.h"
#include "RereadUnresolved.h"
#include "WideLetters.h"
#include "WordGuideLines.h"
#include "post/BoxTightening.h"
#include "post/GlyphPixels.h"
#include "post/NumberWords.h"
#include "post/WordPostProcess.h"
#include "post/WordRegroup.h"

namespace {

// The guide lines and the re-reading of unresolved glyphs in their full
// versions, behind the table's signatures.
void WordGuideLines(LatinRunContext& run, LatinWordCand* word) { Latin_WordGuideLines(run, word, &run.lineMetrics); }

// Each box is handed on as a rows pair and a columns pair, low bound first, rows before columns.
int RereadUnresolved(LatinRunContext& run, int k, const LatinChar* glyph, const LatinWordCand* word, LatinChar* out) {
  const int rows[2] = {glyph->top, glyph->bottom}, columns[2] = {glyph->left, glyph->right};
  const int wordRows[2] = {word->top, word->bottom}, wordColumns[2] = {word->left, word->right};
  return Latin_RereadUnresolved(run, k, out, rows, columns, wordRows, wordColumns);
}

void RegroupLineWords(LatinRunContext&, LatinLineResult* lines) { Latin_RegroupLineWords(lines); }

// The image comes from the pass state, so the run's current image and size must be set before this
// pass. Wide letters are split after the repair and see its results.
void RepairMAndRn(LatinRunContext& run, LatinLineResult* lines) {
  const LatinPassState& st = run.pass;
  Latin_RepairMAndRn(lines, st.currentImage, st.currentWidth, st.currentHeight);
  Latin_SplitWideLetters(run, lines, st.currentImage, st.currentWidth, st.currentHeight);
}

void ClearWorkFlags(LatinRunContext&, LatinLineResult* lines) { Latin_ClearWorkFlags(lines); }

int TopJoinsLeft(LatinRunContext& run, const LatinBox* box) {
  return Latin_TopJoinsLeft(run, box->left, box->top, box->right, box->bottom);
}

// The entries are matched to the members by position. Several share one signature, so two of them
// swapped would still compile and run the wrong pass.
constexpr LatinPassStages kDefaults{WordGuideLines,         RereadUnresolved,       RegroupLineWords,
                                    Latin_PostProcessWords, Latin_TightenCharBoxes, RepairMAndRn,
                                    Latin_FinalWordPass,    Latin_ReadNumberWords,  ClearWorkFlags,
                                    TopJoinsLeft};
// One table serves the whole process, unlike the state in a run context: an overwritten entry
// holds for all runs until it is put back.
LatinPassStages g_stages = kDefaults;

}  // namespace

// Returned by reference so that a caller can overwrite single entries; assigning the defaults
// restores them.
LatinPassStages& Latin_PassStages() { return g_stages; }
const LatinPassStages& Latin_DefaultPassStages() { return kDefaults; }
