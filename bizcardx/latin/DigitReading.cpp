/*
 * Reads one box of the run's current image as a digit by comparing its features with the
 * prototypes of the loaded models. The box is clipped, trimmed to its ink rows, packed into a
 * bitmap of its own and turned into a feature vector. One sweep over the prototypes then keeps the
 * nearest of any class and the nearest for each digit, from which the best digit is picked.
 */
#include "DigitReading.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <vector>

#include "BitRect.h"
#include "Classifier.h"
#include "Dictionaries.h"
#include "PassState.h"

namespace {

bool InkRow(const uint8_t* row, int left, int right) {
  for (int x = left; x <= right; ++x)
    if (Latin_BitAt(row, x)) return true;
  return false;
}

}  // namespace

LatinDigitReading Latin_ReadAsDigit(LatinRunContext& run, int left, int top, int right, int bottom) {
  const LatinPassState& st = run.pass;
  LatinDigitReading out;
  if (st.currentImage == nullptr) return out;
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, st.currentWidth - 1);
  bottom = std::min(bottom, st.currentHeight - 1);
  const int stride = Latin_BytesPerRow(st.currentWidth);
  // The box's ink rows only, as block recognition hands a cell over.
  while (top <= bottom && !InkRow(st.currentImage + static_cast<size_t>(top) * stride, left, right)) ++top;
  while (bottom >= top && !InkRow(st.currentImage + static_cast<size_t>(bottom) * stride, left, right)) --bottom;
  // Covers a box wholly outside the image as well as one without ink, since the trimming above
  // leaves top past bottom for both.
  if (left > right || top > bottom) return out;
  const int w = right - left + 1, h = bottom - top + 1;
  std::vector<uint8_t> bits(static_cast<size_t>(Latin_BytesPerRow(w)) * h);
  Latin_RectToBits(st.currentImage, stride, Latin_PackPair(top, bottom), Latin_PackPair(left, right), bits.data());
  uint8_t features[kLatinFeatures];
  int inkWidth = 0, inkHeight = 0;
  Latin_GlyphFeatures(run.grids, bits.data(), w, h, features, &inkWidth, &inkHeight);
  int32_t nearest = INT32_MAX;
  std::fill(std::begin(out.byDigit), std::end(out.byDigit), INT32_MAX);
  for (int m = 0; m < latinModelCount; ++m) {
    const LatinModel& model = latinModels[m];
    for (int i = 0; i < model.protoCount; ++i) {
      const int32_t d = Latin_FeatureDistance(features, model.prototypes + 64 * i);
      nearest = std::min(nearest, d);
      const uint8_t code = model.protoCodes[i];
      if (code >= '0' && code <= '9') out.byDigit[code - '0'] = std::min(out.byDigit[code - '0'], d);
    }
  }
  // The classifier's scale: a quarter of the squared feature distance.
  out.nearest = nearest / 4;
  // Digits are tried upwards and only a smaller distance replaces the choice, so a tie goes to the
  // lower digit. A digit without a prototype keeps INT32_MAX undivided.
  for (int d = 0; d < 10; ++d) {
    if (out.byDigit[d] == INT32_MAX) continue;
    out.byDigit[d] /= 4;
    if (out.digit == 0 || out.byDigit[d] < out.distance) {
      out.digit = static_cast<uint16_t>('0' + d);
      out.distance = out.byDigit[d];
    }
  }
  return out;
}
