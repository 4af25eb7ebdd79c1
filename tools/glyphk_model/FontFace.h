// One face of a font file, chosen by its family name, with a FreeType
// library of its own: what the glyph and the line renderers draw with.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>

namespace glyph_fonts {

class FontFace {
 public:
  // The face of file whose family name contains prefer (the first face when
  // none does); null when FreeType cannot open it.
  static std::unique_ptr<FontFace> Open(const std::string& file, const std::string& prefer);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  FT_Face face() const { return face_; }

 private:
  FontFace() = default;
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

}  // namespace glyph_fonts
