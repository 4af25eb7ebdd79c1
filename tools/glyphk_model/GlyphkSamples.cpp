/*
 * Maps a class code to the way it is drawn, renders it and turns the image into raw features.
 * KoreanClassShape builds its table once from the class characters, RenderClass combines a shape
 * with render options, and RawFeatures takes the resulting glyph to the extractor.
 */
#include "GlyphkSamples.h"

#include <map>

#include "GlyphFeatures.h"
#include "KoreanClasses.h"

namespace glyphk_model {

std::vector<std::unique_ptr<glyph_fonts::Font>> OpenKoreanFonts(const std::vector<std::string>& files) {
  std::vector<std::unique_ptr<glyph_fonts::Font>> fonts;
  // Files that do not open are passed over, so the result can be shorter than the list, or empty.
  for (const std::string& f : files)
    if (auto font = glyph_fonts::Font::Open(f, " KR")) fonts.push_back(std::move(font));
  return fonts;
}

// code indexes the table unchecked and must lie in 0..kKoreanClassCount - 1.
ClassShape KoreanClassShape(int code) {
  static const std::vector<ClassShape> shapes = [] {
    const auto& chars = KoreanClassChars();
    std::vector<ClassShape> v(chars.size());
    std::map<char32_t, std::vector<int>> users;
    for (int c = 0; c < static_cast<int>(chars.size()); ++c) {
      v[c].ch = chars[c];
      // The tail of the symbol classes repeats the dashes, brackets and
      // ellipsis as they stand in vertical writing: turned a quarter.
      if (c >= 7407 && c <= 7427) {
        v[c].rotate = true;
        continue;
      }
      users[chars[c]].push_back(c);
    }
    // Classes with the same upright character are numbered in code order: 7322, 7323 and 7324 all
    // output 0xA2DE, so they get shares 0, 1 and 2 of 3. Turned classes were kept out above and
    // hold the default, share 0 of 1.
    for (const auto& [ch, list] : users)
      for (size_t i = 0; i < list.size(); ++i) {
        v[list[i]].share = static_cast<int>(i);
        v[list[i]].shares = static_cast<int>(list.size());
      }
    return v;
  }();
  return shapes[code];
}

bool RenderClass(const glyph_fonts::Font& font, int code, int pixelSize, glyph_fonts::Noise* noise,
                 glyph_fonts::InkGlyph* out) {
  const ClassShape shape = KoreanClassShape(code);
  glyph_fonts::RenderOptions o = noise ? noise->Jitter(pixelSize) : glyph_fonts::RenderOptions{};
  if (!noise) o.pixelSize = pixelSize;
  // Set last, because both branches above start from fresh options in which rotate is false.
  o.rotate = shape.rotate;
  return font.Render(shape.ch, o, out);
}

bool RawFeatures(const glyph_fonts::InkGlyph& g, uint8_t raw[392]) {
  const int w = g.width, h = g.height;
  if (w <= 0 || h <= 0) return false;
  // The extractor gets the glyph inside a one-pixel empty border, while w and h stay the inner
  // size; glyph pixel (0, 0) lies at index w + 3.
  std::vector<uint8_t> work(static_cast<size_t>(w + 2) * (h + 2), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) work[static_cast<size_t>(y + 1) * (w + 2) + x + 1] = g.ink[static_cast<size_t>(y) * w + x];
  return glyphk::ExtractFeatures(work.data(), w, h, raw) == glyphk::kFeatureOk;
}

}  // namespace glyphk_model
