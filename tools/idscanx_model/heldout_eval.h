// Accuracy of the loaded engine model on held-out glyphs.
#pragma once

#include <vector>

#include "model_layout.h"
#include "training_set.h"

namespace idscanx::model {

struct Accuracy {
  int glyphs = 0;
  int top1 = 0;
  int top10 = 0;
  int medianCorrectDistance = 0;  // of top-1 hits
  double Top1() const { return glyphs ? double(top1) / glyphs : 0; }
  double Top10() const { return glyphs ? double(top10) / glyphs : 0; }
};

// Through the single-box classifier (general or narrow by shape).
Accuracy EvaluateSingleBox(const std::vector<LabelledGlyph>& glyphs);
// Through the listed classifier with the given fixed list.
Accuracy EvaluateListed(const std::vector<LabelledGlyph>& glyphs, ProtoList list);

}  // namespace idscanx::model
