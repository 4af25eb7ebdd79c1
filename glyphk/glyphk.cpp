// The exported entries of glyphk: loading, freeing and the ten recognisers.
#include "glyphk/glyphk.h"

#include <memory>
#include <new>
#include <vector>

#include "GlyphFeatures.h"
#include "GlyphMatcher.h"
#include "GlyphkModel.h"
#include "win/regularfile.h"

namespace {

using glyphk::Matcher;

// Selects how the caller's rows are expanded into the work image. Both forms end there as one byte
// per pixel, so no later step depends on the entry's pixel format.
enum class Pixels { Bits, Bytes };

// Returns the count, or the failure code (0 for the C entries).
int Recognise(GlyphkHandle* handle, const uint8_t* image, int w32, int h32, GlyphCandidates* out,
              int mode, Pixels pixels, Matcher matcher) try {
  // The second-group entries report every failure as 0, so their callers cannot tell a failure
  // from an empty candidate list.
  const bool zeroOnFailure = matcher == Matcher::SecondGroup;
  const int bad = zeroOnFailure ? 0 : -1;
  if (!handle || !image || !out) return bad;
  // Only the low 16 bits count: 0x10000 becomes 0 and 0x8000 becomes -32768, and both are refused
  // below before the image is read.
  const int w = static_cast<int16_t>(w32);
  const int h = static_cast<int16_t>(h32);
  if (w <= 0 || h <= 0) return bad;

  uint8_t raw[glyphk::kFeatureDim];
  {
    std::vector<uint8_t> work;
    try {
      // Zero filling gives the glyph a blank border one pixel wide, the layout ExtractFeatures is
      // passed; a 2x1 glyph takes 4 x 3 = 12 bytes.
      work.assign(static_cast<size_t>(w + 2) * static_cast<size_t>(h + 2), 0);
    } catch (const std::bad_alloc&) {
      return bad;
    }
    const size_t stride = static_cast<size_t>(w) + 2;
    if (pixels == Pixels::Bits) {
      const size_t rowBytes = (static_cast<size_t>(w) + 7) / 8;
      for (int y = 0; y < h; ++y) {
        const uint8_t* src = image + static_cast<size_t>(y) * rowBytes;
        // Skips the top border row and the left border column, so pixel (0,0) lands at stride + 1.
        uint8_t* dst = &work[(static_cast<size_t>(y) + 1) * stride + 1];
        // For x = 9 this reads byte 1 and shifts by 7 - 1 = 6, the second bit from the top.
        for (int x = 0; x < w; ++x) dst[x] = (src[x >> 3] >> (7 - (x & 7))) & 1;
      }
    } else {
      for (int y = 0; y < h; ++y) {
        const uint8_t* src = image + static_cast<size_t>(y) * w;
        // Values are copied as they are, so 255 stays 255 here and the feature code must take any
        // nonzero byte as ink.
        std::copy(src, src + w, &work[(static_cast<size_t>(y) + 1) * stride + 1]);
      }
    }
    const int rc = glyphk::ExtractFeatures(work.data(), w, h, raw);
    if (rc != glyphk::kFeatureOk) return zeroOnFailure ? 0 : rc;
  }

  const bool packed = handle->packed != 0;
  // 64 is the largest projection length the loader accepts; raising that limit means enlarging
  // this buffer too.
  int8_t projected[64];
  glyphk::Project(*handle, raw, projected, packed);
  const int count = glyphk::Match(*handle, matcher, projected, out, packed);
  // Runs after matching because it changes distances and reorders the candidates already in out.
  if (matcher == Matcher::SecondGroup) glyphk::ApplyAspectFixups(out, count, w, h, mode);
  return count;
} catch (...) {
  // Locals of the try block are out of scope in its handler, so the failure value is worked out
  // again from the parameter.
  return matcher == Matcher::SecondGroup ? 0 : -1;
}

}  // namespace

extern "C" {

// The function-level try keeps exceptions from crossing the C boundary; callers see null instead.
GlyphkHandle* GTTQ_GLYPHK_Initial(const char* modelPath) try {
  if (!modelPath) return nullptr;
  std::vector<uint8_t> image;
  if (!win::ReadRegularFile(modelPath, &image) || image.empty()) return nullptr;
  return glyphk::CreateHandle(std::move(image));
} catch (...) {
  return nullptr;
}

// Deleting null does nothing, so the result of a failed load may be passed here.
void GTTQ_GLYPHK_Exit(GlyphkHandle* handle) { delete handle; }

int GTTQ_GLYPHK_RECG_A(GlyphkHandle* m, const uint8_t* im, int w, int h, GlyphCandidates* o, int mode) {
  return Recognise(m, im, w, h, o, mode, Pixels::Bits, Matcher::All);
}
int GTTQ_GLYPHK_RECG_A_PntEx(GlyphkHandle* m, const uint8_t* im, int w, int h, GlyphCandidates* o, int mode) {
  return Recognise(m, im, w, h, o, mode, Pixels::Bytes, Matcher::All);
}
int GTTQ_GLYPHK_RECG_B(GlyphkHandle* m, const uint8_t* im, int w, int h, GlyphCandidates* o, int mode) {
  return Recognise(m, im, w, h, o, mode, Pixels::Bits, Matcher::FirstGroup);
}
int GTTQ_GLYPHK_RECG_B_PntEx(GlyphkHandle* m, const uint8_t* im, int w, int h, GlyphCandidates* o, int mode) {
  return Recognise(m, im, w, h, o, mode, Pixels::Bytes, Matcher::FirstGroup);
}
int GTTQ_GLYPHK_RECG_C(GlyphkHandle* m, const uint8_t* im, int w, int h, GlyphCandidates* o, int mode) {
  return Recognise(m, im, w, h, o, mode, Pixels::Bits, Matcher::SecondGroup);
}
int GTTQ_GLYPHK_RECG_C_PntEx(GlyphkHandle* m, const uint8_t* im, int w, int h, GlyphCandidates* o, int mode) {
  return Recognise(m, im, w, h, o, mode, Pixels::Bytes, Matcher::SecondGroup);
}
int GTTQ_GLYPHK_RECG_D(GlyphkHandle* m, const uint8_t* im, int w, int h, GlyphCandidates* o, int mode) {
  return Recognise(m, im, w, h, o, mode, Pixels::Bits, Matcher::NoJamo);
}
int GTTQ_GLYPHK_RECG_D_PntEx(GlyphkHandle* m, const uint8_t* im, int w, int h, GlyphCandidates* o, int mode) {
  return Recognise(m, im, w, h, o, mode, Pixels::Bytes, Matcher::NoJamo);
}

}  // extern "C"
