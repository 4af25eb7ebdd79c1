// The exported functions of glyphj.
#include "glyphj/glyphj.h"

#include "GlyphjFeatures.h"
#include "GlyphjModel.h"
#include "GlyphjSearch.h"

namespace {

using glyphj::Model;

// Searches return counts from 0 to 10, so -1 cannot be taken for a result.
constexpr int kFailed = -1;
constexpr int kFailedDistance = 255;

// Guards the index before it reaches protoOffset and protoCount, which hold 6776 entries each.
bool ValidClass(int cls) { return cls >= 0 && cls < glyphj::kClasses; }

// The feature of an image, or null when there is no model or no image.
const Model* FeatureOf(const unsigned char* image, short w, short h, glyphj::Pixels pixels, uint8_t feature[64]) {
  // The returned model doubles as the success flag. The size is tested first because Normalise
  // needs w and h above zero.
  const Model* m = glyphj::LoadedModel();
  if (!m || !image || w <= 0 || h <= 0) return nullptr;
  uint8_t square[glyphj::kSide * glyphj::kSide];
  glyphj::Normalise(image, w, h, pixels, square);
  glyphj::Extract(square, m->matrix.data(), feature);
  return m;
}

// Here w and h do not affect the feature; they are only checked, since the search that follows
// takes them as the glyph's size. Extract may thicken the caller's square.
const Model* FeatureOfSquare(unsigned char* square, short w, short h, uint8_t feature[64]) {
  const Model* m = glyphj::LoadedModel();
  if (!m || !square || w <= 0 || h <= 0) return nullptr;
  glyphj::Extract(square, m->matrix.data(), feature);
  return m;
}

// Shared entry test of the four B searches, which go on with the model it returns.
const Model* Ready(const void* feature, short w, short h, const GlyphCandidates* out) {
  const Model* m = glyphj::LoadedModel();
  if (!m || !feature || !out || w <= 0 || h <= 0) return nullptr;
  return m;
}

}  // namespace

// The handler covers the whole body, so a failed allocation during loading becomes 0 instead of an
// exception that leaves the library.
int GTTQ_GLYPHJ_Initial(const char* folder) try { return glyphj::LoadOnce(folder); } catch (...) { return 0; }

// With no model loaded, feature keeps its old bytes and nothing reports it. Call this once per
// square: a thickened square can pass the thinness test again and grow further.
void GTTQ_GLYPHJ_EXTRACTFTR(unsigned char* square, unsigned char* feature) try {
  const Model* m = glyphj::LoadedModel();
  if (!m || !square || !feature) return;
  glyphj::Extract(square, m->matrix.data(), feature);
} catch (...) {}

// The result is on ClassDistance's scale, about four times the dist that SearchAll writes: 64 here
// is 16 there.
int GTTQ_GLYPHJB_GETDISTANCE(const unsigned char* feature, int cls) try {
  const Model* m = glyphj::LoadedModel();
  if (!m || !feature || !ValidClass(cls)) return kFailedDistance;
  return static_cast<int>(glyphj::ClassDistance(*m, feature, cls));
} catch (...) {
  return kFailedDistance;
}

int GTTQ_GLYPHJ_GETDISTANCE(const unsigned char* image, short w, short h, int cls) try {
  uint8_t feature[64];
  // Testing the class first spares the extraction when the index is bad.
  if (!ValidClass(cls) || !FeatureOf(image, w, h, glyphj::Pixels::Bits, feature)) return kFailedDistance;
  return GTTQ_GLYPHJB_GETDISTANCE(feature, cls);
} catch (...) {
  return kFailedDistance;
}

// Normalising stretches away the glyph's proportions, so w and h must come along for SearchAll to
// spot wide, tall and small shapes. Those end in SearchSymbol, so set out->code[4] before this
// call too, to 0 when there is no reference.
int GTTQ_GLYPHJB_ALL_RECG(const unsigned char* feature, short w, short h, GlyphCandidates* out, int mode) try {
  const Model* m = Ready(feature, w, h, out);
  return m ? glyphj::SearchAll(*m, feature, w, h, out, mode) : kFailed;
} catch (...) {
  return kFailed;
}
// Here w and h serve only Ready's test; SearchNormal sends any shape through the clusters.
int GTTQ_GLYPHJB_NORMAL_RECG(const unsigned char* feature, short w, short h, GlyphCandidates* out, int mode) try {
  const Model* m = Ready(feature, w, h, out);
  return m ? glyphj::SearchNormal(*m, feature, out, mode) : kFailed;
} catch (...) {
  return kFailed;
}
// Goes to the symbol search whatever the shape: with out->code[4] at 0, a 30 x 30 glyph is
// compared with symbol classes alone.
int GTTQ_GLYPHJB_SYMB_RECG(const unsigned char* feature, short w, short h, GlyphCandidates* out, int mode) try {
  const Model* m = Ready(feature, w, h, out);
  return m ? glyphj::SearchSymbol(*m, feature, w, h, out, mode) : kFailed;
} catch (...) {
  return kFailed;
}
// Ranks on class means without opening the prototypes, so its order can differ from that of the
// ALL search. Shape plays no part.
int GTTQ_GLYPHJB_ALL_RECG_FAST(const unsigned char* feature, short w, short h, GlyphCandidates* out, int mode) try {
  const Model* m = Ready(feature, w, h, out);
  return m ? glyphj::SearchFast(*m, feature, out, mode) : kFailed;
} catch (...) {
  return kFailed;
}

int GTTQ_GLYPHJ_ALL_RECG(const unsigned char* image, short w, short h, GlyphCandidates* out, int mode) try {
  uint8_t feature[64];
  // Tested first to spare the extraction; the B form repeats the test for its direct callers.
  if (!out || !FeatureOf(image, w, h, glyphj::Pixels::Bits, feature)) return kFailed;
  return GTTQ_GLYPHJB_ALL_RECG(feature, w, h, out, mode);
} catch (...) {
  return kFailed;
}
int GTTQ_GLYPHJ_ALL_RECG_PntEx(const unsigned char* image8, short w, short h, GlyphCandidates* out, int mode) try {
  uint8_t feature[64];
  // Rows are w bytes with no padding; after Normalise the path is the same as for packed bits.
  if (!out || !FeatureOf(image8, w, h, glyphj::Pixels::Bytes, feature)) return kFailed;
  return GTTQ_GLYPHJB_ALL_RECG(feature, w, h, out, mode);
} catch (...) {
  return kFailed;
}
// Pass the glyph's size before normalisation. With 64 and 64 SearchAll would see a square shape
// and not turn to the symbol lists.
int GTTQ_GLYPHJ_ALL_RECG_64(unsigned char* square, short w, short h, GlyphCandidates* out, int mode) try {
  uint8_t feature[64];
  if (!out || !FeatureOfSquare(square, w, h, feature)) return kFailed;
  return GTTQ_GLYPHJB_ALL_RECG(feature, w, h, out, mode);
} catch (...) {
  return kFailed;
}
int GTTQ_GLYPHJ_NORMAL_RECG(const unsigned char* image, short w, short h, GlyphCandidates* out, int mode) try {
  uint8_t feature[64];
  if (!out || !FeatureOf(image, w, h, glyphj::Pixels::Bits, feature)) return kFailed;
  return GTTQ_GLYPHJB_NORMAL_RECG(feature, w, h, out, mode);
} catch (...) {
  return kFailed;
}
int GTTQ_GLYPHJ_SYMB_RECG(const unsigned char* image, short w, short h, GlyphCandidates* out, int mode) try {
  uint8_t feature[64];
  if (!out || !FeatureOf(image, w, h, glyphj::Pixels::Bits, feature)) return kFailed;
  return GTTQ_GLYPHJB_SYMB_RECG(feature, w, h, out, mode);
} catch (...) {
  return kFailed;
}
int GTTQ_GLYPHJ_ALL_RECG_FAST(const unsigned char* image, short w, short h, GlyphCandidates* out, int mode) try {
  uint8_t feature[64];
  if (!out || !FeatureOf(image, w, h, glyphj::Pixels::Bits, feature)) return kFailed;
  return GTTQ_GLYPHJB_ALL_RECG_FAST(feature, w, h, out, mode);
} catch (...) {
  return kFailed;
}
// Shares the in-place thickening of the other 64 form, so running both on one square can thicken
// it twice; give each its own copy.
int GTTQ_GLYPHJ_ALL_RECG_64_FAST(unsigned char* square, short w, short h, GlyphCandidates* out, int mode) try {
  uint8_t feature[64];
  if (!out || !FeatureOfSquare(square, w, h, feature)) return kFailed;
  return GTTQ_GLYPHJB_ALL_RECG_FAST(feature, w, h, out, mode);
} catch (...) {
  return kFailed;
}
