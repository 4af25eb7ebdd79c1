// Trains the Chinese recogniser's sections of the main model file from
// rendered fonts: projection, prototypes by cluster, cluster centres, symbol
// prototypes, the two-character word sections and the class bias.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CardWords.h"
#include "GlyphRender.h"

// The recogniser sections (everything before the field model) and the
// cluster table the engine loads beside them.
struct RecogniserModel {
  std::vector<uint8_t> sections;
  uint16_t clusterEnds[320] = {};
};

struct TrainingOptions {
  // Clean copies of each class in each face: every size at every threshold.
  std::vector<int> sizes{24, 40};
  std::vector<int> thresholds{90, 170};
  // Condensed copies of each hanzi in each face, at these sizes: its
  // coverage narrowed to condensedWidth of its width, as a narrow face draws
  // it. They shape the projection, not the prototypes (see RenderClass).
  // With copies at 0.85 at 28 and 40 px the oblique condensed held-out Hei
  // reads its card lines at 2.0 and 5.8 % character errors (scans, photos)
  // against 3.8 and 9.6 % without, the other held-out faces within a few
  // characters of before; narrower copies (0.72) let the halves of hanzi
  // score nearly as well as whole ones, and the segmentation search cuts
  // whole characters in the other faces.
  std::vector<int> condensedSizes{28, 40};
  double condensedWidth = 0.85;
  // Degraded copies of each class in each face, at sizes a card scanned at
  // 300 dpi or photographed at 12 to 20 MP gives a glyph: slight roll and
  // slant, resolution loss, blur, JPEG, noise, thin and thick strokes. None
  // by default: six copies lifted single glyphs of the left-out faces (72.4
  // against 69.7 % right) but widened the classes until half a hanzi and two
  // joined ones scored nearly as well as a whole one, and the segmentation
  // search read lines worse.
  std::vector<int> degradedSizes{18, 22, 28, 34, 46};
  int degradedCopies = 0;
  // Passes of the discriminative refinement of the prototypes (each
  // prototype drawn towards the samples of its class it is nearest to and
  // away from the nearest other class's samples near the boundary), and the
  // first pass's rate. None by default: six passes at 0.4 (the best of the
  // rates tried on left-out training faces) read more single glyphs of the
  // held-out faces right (95.6 against 95.0 %) and their lines better, but
  // the card set's names, fax numbers and companies worse.
  int refinePasses = 0;
  double refineRate = 0.4;
  // Faces read after each refinement pass, not trained on (for tuning on
  // training faces left out).
  std::vector<FontSpec> validation;
  bool verbose = true;
  int threads = 1;  // workers; the model does not depend on them
};

bool TrainRecogniser(const std::vector<FontSpec>& fonts, const CardWords& words, const TrainingOptions& options,
                     RecogniserModel* out, std::string& error);

// The intermediate file: the sections, then the cluster table (both
// little-endian).
std::vector<uint8_t> SerialiseRecogniser(const RecogniserModel& model);
bool ParseRecogniser(const std::vector<uint8_t>& bytes, RecogniserModel* out);
