#include "glyph_renderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <random>

namespace idscanx::model {

std::vector<std::string> TrainingFonts() {
  return {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
          "/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc",
          "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
          "/usr/share/fonts/truetype/arphic/uming.ttc",
          "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc",
          // The face of the card's number; it holds the ASCII classes only.
          "/usr/share/fonts/opentype/ocr-b/OCRB.otf"};
}

struct GlyphRenderer::Impl {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
};

GlyphRenderer::GlyphRenderer(const std::string& path) : impl_(std::make_unique<Impl>()) {
  if (FT_Init_FreeType(&impl_->lib) != 0) return;
  FT_Face probe = nullptr;
  if (FT_New_Face(impl_->lib, path.c_str(), -1, &probe) != 0) return;
  const long faces = probe->num_faces;
  FT_Done_Face(probe);
  long chosen = 0;
  for (long i = 0; i < faces; ++i) {
    FT_Face f = nullptr;
    if (FT_New_Face(impl_->lib, path.c_str(), i, &f) != 0) continue;
    const std::string family = f->family_name ? f->family_name : "";
    FT_Done_Face(f);
    if (family.find(" SC") != std::string::npos || family.find("GB") != std::string::npos ||
        family.find(" CN") != std::string::npos) {
      chosen = i;
      break;
    }
  }
  if (FT_New_Face(impl_->lib, path.c_str(), chosen, &impl_->face) != 0) impl_->face = nullptr;
}

GlyphRenderer::~GlyphRenderer() {
  if (impl_->face) FT_Done_Face(impl_->face);
  if (impl_->lib) FT_Done_FreeType(impl_->lib);
}

bool GlyphRenderer::ok() const { return impl_->face != nullptr; }

bool GlyphRenderer::HasGlyph(char32_t ch) const {
  return ok() && FT_Get_Char_Index(impl_->face, FT_ULong(ch)) != 0;
}

bool GlyphRenderer::RenderInCell(char32_t ch, int size, const Degradation& deg, GlyphImage& out,
                                 int& inkTop, int& inkBottom) const {
  if (!HasGlyph(ch)) return false;
  FT_Face face = impl_->face;
  if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(size)) != 0) return false;
  if (FT_Load_Char(face, FT_ULong(ch), FT_LOAD_RENDER) != 0) return false;
  const FT_Bitmap& bm = face->glyph->bitmap;
  const int pad = 2 + deg.blur;
  // The cell: baseline at 7/8 of the size, the glyph placed by its bearings.
  const int baseline = size * 7 / 8;
  const int cellH = size + 2 * pad;
  const int gw = int(bm.width), gh = int(bm.rows);
  const int cellW = std::max(gw, 1) + 2 * pad;
  const int y0 = pad + baseline - face->glyph->bitmap_top;
  std::vector<int> grey(size_t(cellW) * size_t(cellH), 0);
  for (int y = 0; y < gh; ++y)
    for (int x = 0; x < gw; ++x) {
      const int cy = y0 + y, cx = pad + x;
      if (cy < 0 || cy >= cellH) continue;
      grey[size_t(cy * cellW + cx)] = bm.buffer[y * bm.pitch + x];
    }
  if (deg.blur > 0) {
    std::vector<int> tmp(grey.size(), 0);
    const int r = deg.blur;
    for (int y = 0; y < cellH; ++y)
      for (int x = 0; x < cellW; ++x) {
        int s = 0, n = 0;
        for (int dy = -r; dy <= r; ++dy)
          for (int dx = -r; dx <= r; ++dx) {
            const int yy = y + dy, xx = x + dx;
            if (yy < 0 || xx < 0 || yy >= cellH || xx >= cellW) continue;
            s += grey[size_t(yy * cellW + xx)];
            ++n;
          }
        tmp[size_t(y * cellW + x)] = s / n;
      }
    grey.swap(tmp);
  }
  std::mt19937 rng(deg.seed);
  std::vector<uint8_t> ink(grey.size());
  for (size_t i = 0; i < grey.size(); ++i) {
    ink[i] = grey[i] >= deg.threshold;
    // Noise only where the grey level is undecided (edges of strokes).
    if (deg.noisePerMille > 0 && grey[i] > 40 && grey[i] < 215 &&
        int(rng() % 1000) < deg.noisePerMille)
      ink[i] ^= 1;
  }
  int left = cellW, right = -1, top = cellH, bottom = -1;
  for (int y = 0; y < cellH; ++y)
    for (int x = 0; x < cellW; ++x)
      if (ink[size_t(y * cellW + x)]) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  if (right < 0) return false;
  out.width = right - left + 1;
  out.height = bottom - top + 1;
  out.pixels.assign(size_t(out.width) * size_t(out.height), 0);
  for (int y = 0; y < out.height; ++y)
    std::memcpy(&out.pixels[size_t(y * out.width)], &ink[size_t((top + y) * cellW + left)],
                size_t(out.width));
  inkTop = top - pad;
  inkBottom = bottom - pad;
  return true;
}

bool GlyphRenderer::Render(char32_t ch, int size, const Degradation& deg, GlyphImage& out) const {
  int top, bottom;
  return RenderInCell(ch, size, deg, out, top, bottom);
}

}  // namespace idscanx::model
