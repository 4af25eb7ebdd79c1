// Training and test glyphs of the Korean classes, rendered from fonts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FontRender.h"

namespace glyphk_model {

struct Sample {
  int code;
  uint8_t raw[392];
};

// The fonts of the list that open, with their Korean face where a file
// holds several.
std::vector<std::unique_ptr<glyph_fonts::Font>> OpenKoreanFonts(const std::vector<std::string>& files);

// How a class is drawn: its character, whether it is the quarter-turned
// vertical form, and which share of the fonts draws it (classes that share
// one output split the fonts between them so each keeps its own shapes).
struct ClassShape {
  char32_t ch = 0;
  bool rotate = false;
  int share = 0;
  int shares = 1;
};
ClassShape KoreanClassShape(int code);

// The glyph of class code in font at pixelSize (noise from noise when given).
bool RenderClass(const glyph_fonts::Font& font, int code, int pixelSize, glyph_fonts::Noise* noise,
                 glyph_fonts::InkGlyph* out);

// Raw glyphk features of an ink image; false when it holds no ink.
bool RawFeatures(const glyph_fonts::InkGlyph& g, uint8_t raw[392]);

}  // namespace glyphk_model
