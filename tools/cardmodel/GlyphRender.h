// Renders single characters with FreeType into 1-bit bitmaps and turns them
// into the recogniser's glyphs and raw features, through the engine's own
// normalisation and feature code.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One face of a font file: a .ttc collection picks the face whose family
// name contains familyPart (empty: the first face).
struct FontSpec {
  std::string path;
  std::string familyPart;
};

// A packed 1-bit bitmap (set bit = ink, most significant bit leftmost).
struct BitGlyph {
  int width = 0;
  int height = 0;
  int stride = 0;
  std::vector<uint8_t> bits;
  int rise = 0;  // rows from the bitmap's top to the baseline
};

// 8-bit coverage (0 paper, 255 ink), a row of `width` bytes.
struct GreyGlyph {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> coverage;
};

class GlyphRenderer {
 public:
  GlyphRenderer();
  ~GlyphRenderer();
  GlyphRenderer(const GlyphRenderer&) = delete;
  GlyphRenderer& operator=(const GlyphRenderer&) = delete;

  // False when the file or face cannot be opened.
  bool AddFont(const FontSpec& spec);
  int FontCount() const;
  bool HasChar(int font, char32_t ch) const;
  // The character at pixelSize em, grey cut at threshold (1..255), with a
  // margin of two empty pixels. False when the font lacks it or has no ink.
  bool Render(int font, char32_t ch, int pixelSize, int threshold, BitGlyph* out) const;
  // The character's coverage at pixelSize em with `margin` empty pixels on
  // each side; false when the font lacks it.
  bool RenderGrey(int font, char32_t ch, int pixelSize, int margin, GreyGlyph* out) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The character a class is drawn as (GlyphCodeTable), as a code point; 0
// when the table's code has no Unicode character.
char32_t ClassCharacter(int cls);
// The engine's 64 x 64 glyph of a rendered character; false when refused.
bool GlyphOf(const BitGlyph& g, uint8_t* glyph);
// The 768-byte raw feature of a glyph.
void RawFeatureOf(const uint8_t* glyph, uint8_t* raw);

