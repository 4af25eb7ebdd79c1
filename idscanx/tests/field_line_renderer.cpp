/*
 * Draws text into a packed 1-bit image and scores a reading of it against the text. Drawing takes
 * two passes: the first places the glyphs and finds the widest line, the second sets bits, since
 * the row stride is known only then. The score is an edit distance scaled by the expected length.
 */
#include "field_line_renderer.h"

#include <algorithm>

#include "glyph_renderer.h"

namespace idscanx::fixture {

FieldImage RenderFieldText(const std::u32string& text, const FieldStyle& style) {
  const model::GlyphRenderer font(style.font);
  const int size = style.pixelSize;
  const int margin = size / 4;
  const int lineHeight = size + size / 3;
  std::vector<std::u32string> lines(1);
  for (char32_t c : text) {
    if (c == U'\n') lines.emplace_back();
    else lines.back() += c;
  }
  struct Placed {
    GlyphImage g;
    int x, y;
  };
  std::vector<Placed> placed;
  int width = 0;
  for (size_t l = 0; l < lines.size(); ++l) {
    int x = margin;
    for (size_t i = 0; i < lines[l].size(); ++i) {
      const char32_t c = lines[l][i];
      model::Degradation d{style.blur, 128, style.noisePerMille, style.seed * 977 + uint32_t(l * 131 + i)};
      GlyphImage g;
      int inkTop = 0, inkBottom = 0;
      // A space and a character the font fails to render both advance half the pixel size, so a
      // missing glyph leaves a gap, not an error.
      if (c == U' ' || !font.RenderInCell(c, size, d, g, inkTop, inkBottom)) {
        x += size / 2;
        continue;
      }
      placed.push_back({g, x, margin + int(l) * lineHeight + inkTop});
      x += g.width + std::max(2, size / (c < 128 ? 8 : 12));
    }
    width = std::max(width, x + margin);
  }
  FieldImage img;
  img.width = width;
  img.height = 2 * margin + int(lines.size()) * lineHeight;
  const int stride = (img.width + 7) / 8;
  img.bits.assign(size_t(stride) * size_t(img.height), 0);
  for (const Placed& p : placed)
    for (int y = 0; y < p.g.height; ++y)
      for (int x = 0; x < p.g.width; ++x) {
        const int X = p.x + x, Y = p.y + y;
        if (!p.g.pixels[size_t(y * p.g.width + x)] || X < 0 || Y < 0 || X >= img.width || Y >= img.height)
          continue;
        // The leftmost pixel is the high bit: X = 10 sets 0x20 in byte 1.
        img.bits[size_t(Y * stride + X / 8)] |= uint8_t(0x80 >> (X % 8));
      }
  return img;
}

double CharAccuracy(const std::u16string& want, const std::u16string& got) {
  if (want.empty()) return got.empty() ? 1.0 : 0.0;
  std::vector<size_t> prev(got.size() + 1), cur(got.size() + 1);
  for (size_t j = 0; j <= got.size(); ++j) prev[j] = j;
  for (size_t i = 1; i <= want.size(); ++i) {
    cur[0] = i;
    for (size_t j = 1; j <= got.size(); ++j)
      cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (want[i - 1] == got[j - 1] ? 0 : 1)});
    prev.swap(cur);
  }
  // After the last swap prev holds the final row. One wrong character in four gives 0.75; surplus
  // characters can push the distance past the wanted length, hence the floor at 0.
  return std::max(0.0, 1.0 - double(prev[got.size()]) / double(want.size()));
}

}  // namespace idscanx::fixture
