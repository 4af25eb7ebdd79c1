/*
 * Draws a line of text into a packed one-bit page in two passes. The first renders each glyph
 * through FreeType and keeps its thresholded pixels with their position, since the page size is
 * known only once all glyphs are placed. The second stamps them into the page and gathers the ink
 * boxes, and noise then roughens the finished bits. All randomness comes from one generator seeded
 * by the options, so equal options and text repeat the same page with the same font.
 */
#include "FontLine.h"

#include "FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <random>

#include "win/strings.h"

namespace glyph_fonts {

struct LineFont::Impl {
  std::unique_ptr<FontFace> font;
  FT_Face face = nullptr;
};

LineFont::~LineFont() = default;

std::unique_ptr<LineFont> LineFont::Open(const std::string& file, const std::string& prefer) {
  auto impl = std::make_unique<Impl>();
  impl->font = FontFace::Open(file, prefer);
  if (!impl->font) return nullptr;
  impl->face = impl->font->face();
  std::unique_ptr<LineFont> font(new LineFont);
  font->impl_ = std::move(impl);
  return font;
}

bool LineFont::Render(const std::u32string& text, const LineOptions& o, RenderedLine* out) const {
  FT_Face face = impl_->face;
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(o.pixelSize))) return false;
  std::mt19937 rng(o.seed);
  // With noise the threshold falls in 104..152 (104 plus 0..48), so strokes come out slightly
  // thicker or thinner from one seed to the next.
  const int threshold = o.noise ? 104 + static_cast<int>(rng() % 49) : 128;
  const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
  // FreeType gives the descender as a negative number below the baseline, in 1/64 pixel; the sign
  // is turned to get a height.
  const int descender = static_cast<int>(-(face->size->metrics.descender >> 6));

  struct Placed {
    char32_t ch;
    int x, y, w, h;
    std::vector<uint8_t> ink;
  };
  std::vector<Placed> placed;
  int pen = o.margin;
  for (char32_t c : text) {
    const FT_UInt index = FT_Get_Char_Index(face, c);
    // A character the face lacks is left out without moving the pen, so it leaves no gap.
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP)) continue;
    // The strength is in 1/64 pixel: size 32 gives 102, about 1.6 pixels, and sizes up to 20 get
    // the floor of one pixel. Only the outline changes, not the advance.
    if (o.bold && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
      FT_Outline_Embolden(&face->glyph->outline, std::max(64, o.pixelSize * 64 / 20));
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL)) continue;
    const FT_Bitmap& bm = face->glyph->bitmap;
    if (c != U' ' && bm.width > 0 && bm.rows > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
      Placed p{c, pen + face->glyph->bitmap_left, o.margin + ascender - face->glyph->bitmap_top,
               static_cast<int>(bm.width), static_cast<int>(bm.rows), {}};
      p.ink.resize(static_cast<size_t>(p.w) * p.h);
      for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) p.ink[static_cast<size_t>(y) * p.w + x] = bm.buffer[y * bm.pitch + x] >= threshold;
      placed.push_back(std::move(p));
    }
    // Spaces and glyphs without pixels still move the pen, but a space gets no letter spacing.
    pen += static_cast<int>(face->glyph->advance.x >> 6) + (c == U' ' ? 0 : o.letterSpacing);
  }
  if (placed.empty()) return false;

  RenderedLine r;
  int right = pen, bottom = o.margin + ascender + descender;
  for (const Placed& p : placed) {
    right = std::max(right, p.x + p.w);
    bottom = std::max(bottom, p.y + p.h);
  }
  // A glyph taller than the ascender and margin allow has a negative y. The whole line moves down
  // by the largest such overshoot: a smallest y of -3 gives a shift of 3.
  const int shiftY = std::max(0, -std::min_element(placed.begin(), placed.end(), [](auto& a, auto& b) {
                                   return a.y < b.y;
                                 })->y);
  r.width = right + o.margin;
  r.height = bottom + shiftY + o.margin;
  const size_t rowBytes = (static_cast<size_t>(r.width) + 7) / 8;
  r.bits.assign(rowBytes * r.height, 0);
  const auto set = [&](int x, int y) { r.bits[y * rowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); };
  r.line = {r.width, r.height, -1, -1};
  for (const Placed& p : placed) {
    // The box starts inverted, so the first ink pixel sets all four sides and right stays -1 when
    // there is none.
    InkBox b{r.width, r.height, -1, -1};
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x) {
        if (!p.ink[static_cast<size_t>(y) * p.w + x]) continue;
        const int px = p.x + x, py = p.y + y + shiftY;
        if (px < 0 || px >= r.width || py < 0 || py >= r.height) continue;
        set(px, py);
        b = {std::min(b.left, px), std::min(b.top, py), std::max(b.right, px), std::max(b.bottom, py)};
      }
    // A glyph whose pixels all missed the threshold or the page is dropped from both lists, which
    // keeps chars and inked index for index alike.
    if (b.right < 0) continue;
    r.chars.push_back(b);
    r.inked.push_back(p.ch);
    r.line = {std::min(r.line.left, b.left), std::min(r.line.top, b.top), std::max(r.line.right, b.right),
              std::max(r.line.bottom, b.bottom)};
  }
  if (o.noise) {
    // Speckles on the paper and a rough edge: pixels next to ink flip now and then.
    const auto ink = [&](int x, int y) { return (r.bits[y * rowBytes + x / 8] >> (7 - x % 8)) & 1; };
    // Flips go into a copy while ink() reads the untouched bits, so one flip cannot create an edge
    // for the next pixel. The boxes were taken before this and are not updated.
    std::vector<uint8_t> copy = r.bits;
    for (int y = 1; y + 1 < r.height; ++y)
      for (int x = 1; x + 1 < r.width; ++x) {
        // The roll is drawn for each inner pixel, edge or not, so the random sequence does not
        // depend on the ink. Edge pixels flip at 300 in 10000, others at 3 in 10000.
        const unsigned roll = rng() % 10000;
        const bool edge = ink(x, y) != ink(x + 1, y) || ink(x, y) != ink(x, y + 1);
        if ((edge && roll < 300) || roll < 3) copy[y * rowBytes + x / 8] ^= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    r.bits = std::move(copy);
  }
  *out = std::move(r);
  return true;
}

std::u32string FromUtf8(const std::string& s) { return win::Utf8ToUtf32(s); }

}  // namespace glyph_fonts
