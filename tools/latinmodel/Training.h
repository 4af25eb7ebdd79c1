// Training data of the Latin character models: glyphs rendered from font
// faces at several sizes and ink thresholds, their raw features, the
// projection fitted to them, and prototypes, clusters and shortlists.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "GlyphRender.h"
#include "ModelFormat.h"

// A face to render and whether it is italic (attribute bit 0).
struct LatinFace {
  std::string path;
  bool italic = false;
};

// One class of a model: its 8-bit code and the characters drawn for it (one,
// or a touching pair or triple when no ligature glyph exists).
struct LatinClass {
  uint8_t code = 0;
  char32_t single = 0;       // drawn as one character when the face has it
  std::u32string fallback;   // else drawn touching
  std::u32string alternates; // other forms of the letter, drawn too where a face has them
  // Glyph names of another form (old-style figures): the first the face
  // names is drawn too.
  std::vector<std::string> alternateNames = {};
};

struct LatinSample {
  int cls = 0;
  bool italic = false;
  int inkWidth = 0;
  int inkHeight = 0;
  std::vector<uint8_t> bits;  // packed glyph
  int width = 0;
  int height = 0;
  int form = 0;  // 0 the class's own drawing, k its k-th other form
  int face = 0;  // index among the faces given
  int size = 0;  // pixels to the em
  bool blurred = false;  // a camera's blur before the cut
};

// The classes of a model code: 101 English (printable ASCII and classes 20..25),
// a pack's letters otherwise.
std::vector<LatinClass> EnglishClasses();
std::vector<LatinClass> PackClasses(const std::vector<uint8_t>& letters);
// Windows-1252 letters above 0x7F used by at least 0.1 % of the words of a
// UTF-8 word list, with their other case.
std::vector<uint8_t> PackLetters(const std::string& wordListText);

// A camera's rendering of a glyph: the coverage blurred (Gaussian, sigma in
// pixels), grey noise added (standard deviation in coverage levels) and cut
// at a coverage level.
struct BlurCut {
  double sigma = 0.8;
  double noise = 0;
  int threshold = 128;
};

struct RenderPlan {
  std::vector<int> sizes{12, 16, 20, 24, 30, 38, 48};
  std::vector<int> thresholds{96, 160};
  // Further renderings at sizes up to blurSizeLimit.
  std::vector<BlurCut> blurs;
  int blurSizeLimit = 0;
  unsigned seed = 7;
  bool degrade = true;
  // Leaves out a cut that lost much of the glyph's extent (CutCrisp).
  bool dropBrokenCuts = false;
};
// The models' plan: the sizes and cuts above, edges roughened, broken cuts
// left out.
RenderPlan TrainingPlan();

// Renders every class in every face (the faces in parallel; the samples in
// face order whatever the thread count); false when no face opens.
bool RenderSamples(const std::vector<LatinFace>& faces, const std::vector<LatinClass>& classes,
                   const RenderPlan& plan, std::vector<LatinSample>* out, std::string& error);

// The 64 x 260 projection fitted to the samples' raw features, as the rows of
// a C array initialiser.
std::string FitProjection(const std::vector<LatinSample>& samples, int classCount, std::string& report);

// Prototypes, clusters and shortlist of a model from its samples ('|' gets none).
LatinModelData BuildModel(const std::string& name, const std::vector<LatinClass>& classes,
                          const std::vector<LatinSample>& samples, int shortlistRoom);
