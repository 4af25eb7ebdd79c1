/*
 * Turns one character into a cropped 0/1 image. Font::Render sets size and transform on the face,
 * lets FreeType draw grey coverage, thresholds it, turns it if asked and crops it to the ink.
 * Noise::Jitter supplies slightly varied options for such a render, drawn from a seeded sequence.
 */
#include "FontRender.h"

#include "FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace glyph_fonts {

struct Font::Impl {
  std::unique_ptr<FontFace> font;
  FT_Face face = nullptr;
};

Font::~Font() = default;

std::unique_ptr<Font> Font::Open(const std::string& file, const std::string& prefer) {
  auto impl = std::make_unique<Impl>();
  impl->font = FontFace::Open(file, prefer);
  if (!impl->font) return nullptr;
  impl->face = impl->font->face();
  std::unique_ptr<Font> font(new Font);
  font->name_ = std::string(impl->face->family_name ? impl->face->family_name : "?") + " " +
                (impl->face->style_name ? impl->face->style_name : "");
  font->impl_ = std::move(impl);
  return font;
}

// Glyph index 0 is FreeType's missing-glyph slot, so it counts as not having the character.
bool Font::Has(char32_t c) const { return FT_Get_Char_Index(impl_->face, c) != 0; }

// Though const, this changes the size, transform and glyph slot of the face, so calls on one Font
// must not overlap. out is written only on success.
bool Font::Render(char32_t c, const RenderOptions& o, InkGlyph* out) const {
  FT_Face face = impl_->face;
  const FT_UInt index = FT_Get_Char_Index(face, c);
  if (!index) return false;
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(o.pixelSize))) return false;
  FT_Matrix m;
  // The matrix is in 16.16 fixed point, where 0x10000 is 1.0: a stretch of 94 gives 61603, about
  // 0.94.
  m.xx = static_cast<FT_Fixed>(0x10000L * o.stretchPercent / 100);
  m.xy = 0;
  m.yx = 0;
  m.yy = 0x10000L;
  FT_Vector delta{o.offsetX, o.offsetY};
  // The transform stays on the face and applies at the next load, so it is set before
  // FT_Load_Glyph and replaced on each call. The shift is in 1/64 pixel.
  FT_Set_Transform(face, &m, &delta);
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP)) return false;
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL)) return false;
  const FT_Bitmap& bm = face->glyph->bitmap;
  if (bm.width == 0 || bm.rows == 0 || bm.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
  InkGlyph g;
  g.width = static_cast<int>(bm.width);
  g.height = static_cast<int>(bm.rows);
  g.ink.assign(static_cast<size_t>(g.width) * g.height, 0);
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x)
      g.ink[static_cast<size_t>(y) * g.width + x] = bm.buffer[y * bm.pitch + x] >= o.threshold ? 1 : 0;
  // Pixel (x, y) moves to row x, column height - 1 - y, so in a glyph 3 rows high the top left
  // pixel lands in column 2 of row 0.
  if (o.rotate) {
    InkGlyph r;
    r.width = g.height;
    r.height = g.width;
    r.ink.assign(g.ink.size(), 0);
    for (int y = 0; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x)
        r.ink[static_cast<size_t>(x) * r.width + (g.height - 1 - y)] = g.ink[static_cast<size_t>(y) * g.width + x];
    g = std::move(r);
  }
  // FreeType's bitmap may have faint outer rows or columns that the threshold emptied; a width of
  // 0 afterwards means no pixel reached it.
  g = CropToInk(g);
  if (g.width == 0) return false;
  *out = std::move(g);
  return true;
}

// The five draws happen in this order, so adding or moving one changes what a given seed yields
// from there on.
RenderOptions Noise::Jitter(int pixelSize) {
  RenderOptions o;
  o.pixelSize = pixelSize + Uniform(-1, 1);
  o.threshold = Uniform(96, 160);
  o.offsetX = Uniform(0, 63);
  o.offsetY = Uniform(0, 63);
  o.stretchPercent = Uniform(94, 106);
  return o;
}

// The bounds are inclusive, so ink in columns 2 to 5 gives a width of 4. An image without ink
// gives an empty 0 x 0 glyph.
InkGlyph CropToInk(const InkGlyph& g) {
  int top = g.height, bottom = -1, left = g.width, right = -1;
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x)
      if (g.ink[static_cast<size_t>(y) * g.width + x]) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        left = std::min(left, x);
        right = std::max(right, x);
      }
  InkGlyph out;
  if (bottom < 0) return out;
  out.width = right - left + 1;
  out.height = bottom - top + 1;
  out.ink.resize(static_cast<size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y)
    std::copy_n(&g.ink[static_cast<size_t>(y + top) * g.width + left], out.width,
                &out.ink[static_cast<size_t>(y) * out.width]);
  return out;
}

}  // namespace glyph_fonts
