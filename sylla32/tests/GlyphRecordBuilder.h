// Glyph feature records for the rule tests: strokes drawn on a 64 x 64 page
// or a syllable rendered from a font, measured by the recogniser's own
// normalisation, run and profile routines.
#pragma once

#include <memory>
#include <string>

#include "FontRender.h"
#include "SegmentationBuilder.h"
#include "glyph/GlyphShapeFeatures.h"
#include "recog/WorkContext.h"

namespace sylla32_test {

// Measures the page into ctx->feature and ctx->profiles.
inline const sylla32::GlyphFeatureRecord& MeasurePage(Page& page, sylla32::WorkContext* ctx) {
  sylla32::NormalizeGlyph64(page.data(), &ctx->feature, page.width, page.height);
  sylla32::ReduceGlyph32(&ctx->feature);
  sylla32::MeasureGlyphRuns(&ctx->feature, ctx);
  sylla32::MeasureGlyphProfiles(ctx->feature, ctx);
  return ctx->feature;
}

// Strokes drawn as inclusive boxes of a 64 x 64 page.
class DrawnGlyph {
 public:
  DrawnGlyph& Box(int left, int top, int right, int bottom) {
    page_.Fill(left, top, right, bottom);
    return *this;
  }
  const sylla32::GlyphFeatureRecord& Measure(sylla32::WorkContext* ctx) { return MeasurePage(page_, ctx); }

 private:
  Page page_{64, 64};
};

// The ink of ch in font at pixelSize as a page; false when the font has none.
inline bool RenderSyllable(const glyph_fonts::Font& font, char32_t ch, int pixelSize, std::unique_ptr<Page>* out) {
  glyph_fonts::RenderOptions o;
  o.pixelSize = pixelSize;
  glyph_fonts::InkGlyph g;
  if (!font.Render(ch, o, &g)) return false;
  g = glyph_fonts::CropToInk(g);
  auto page = std::make_unique<Page>(g.width, g.height);
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x)
      if (g.ink[static_cast<size_t>(y) * g.width + x] != 0) page->Set(x, y);
  *out = std::move(page);
  return true;
}

}  // namespace sylla32_test
