// The passes of the line recogniser that run after block recognition, called
// through one table so that tests can script them and each can be swapped
// for its full version. Latin_DefaultPassStages holds the present versions.
#pragma once

#include <cstdint>

#include "Records.h"

struct LatinRunContext;

struct LatinPassStages {
  // Guide lines of a word into the run's line metrics; sets the slant flag.
  void (*wordGuideLines)(LatinRunContext& run, LatinWordCand* word);
  // Re-reads the k-th stored glyph of the word-image pool as characters into
  // out (at most 128), boxes relative to the glyph. Returns their number.
  int (*rereadUnresolved)(LatinRunContext& run, int k, const LatinChar* glyph, const LatinWordCand* word,
                          LatinChar* out);
  // Rebuilds the words of every line from the gaps between its characters.
  void (*regroupLineWords)(LatinRunContext& run, LatinLineResult* lines);
  LatinTextBlocks (*postProcessWords)(LatinRunContext& run, LatinLineResult* lines);
  void (*tightenCharBoxes)(LatinRunContext& run, LatinLineResult* lines, const uint8_t* image, int width);
  void (*repairMAndRn)(LatinRunContext& run, LatinLineResult* lines);
  void (*finalWordPass)(LatinRunContext& run, LatinLineResult* lines, LatinTextBlocks* blocks, const uint8_t* image,
                        int width);
  // Letters read in numbers become the digits they look like.
  void (*readNumberWords)(LatinRunContext& run, LatinLineResult* lines);
  void (*clearWorkFlags)(LatinRunContext& run, LatinLineResult* lines);
  // 1 when the top of the ink box (field-image coordinates) joins the glyph
  // on its left.
  int (*topJoinsLeft)(LatinRunContext& run, const LatinBox* inkBox);
};

// The table in use; tests may overwrite entries and put the defaults back.
LatinPassStages& Latin_PassStages();
const LatinPassStages& Latin_DefaultPassStages();
