// Glyphs of the Japanese classes rendered from fonts, and their features
// through glyphj's own normalisation and extraction.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FontRender.h"

namespace glyphj_model {

std::vector<std::unique_ptr<glyph_fonts::Font>> OpenJapaneseFonts(const std::vector<std::string>& files);
bool RenderClass(const glyph_fonts::Font& font, int cls, int pixelSize, glyph_fonts::Noise* noise,
                 glyph_fonts::InkGlyph* out);
bool HasClass(const glyph_fonts::Font& font, int cls);
// The 768 raw values of a glyph (normalised, thickened when thin).
void RawFeatures(const glyph_fonts::InkGlyph& g, uint8_t raw[768]);
std::string Utf8(char32_t c);

}  // namespace glyphj_model
