/*
 * Opens one face of a font file together with a private FreeType library, and releases both when
 * the object goes.
 */
#include "FontFace.h"

namespace glyph_fonts {

// The face goes first, because FT_Done_FreeType also destroys the faces its library still holds.
FontFace::~FontFace() {
  if (face_) FT_Done_Face(face_);
  if (library_) FT_Done_FreeType(library_);
}

std::unique_ptr<FontFace> FontFace::Open(const std::string& file, const std::string& prefer) {
  std::unique_ptr<FontFace> font(new FontFace);
  if (FT_Init_FreeType(&font->library_)) {
    font->library_ = nullptr;
    return nullptr;
  }
  FT_Face probe = nullptr;
  // Face index -1 opens no real face; it only reports how many the file has.
  if (FT_New_Face(font->library_, file.c_str(), -1, &probe)) return nullptr;
  const long faces = probe->num_faces;
  FT_Done_Face(probe);
  long chosen = 0;
  // An empty prefer skips the search and leaves face 0.
  for (long i = 0; i < faces && !prefer.empty(); ++i) {
    FT_Face f = nullptr;
    if (FT_New_Face(font->library_, file.c_str(), i, &f)) continue;
    const bool match = f->family_name && std::string(f->family_name).find(prefer) != std::string::npos;
    FT_Done_Face(f);
    if (match) {
      chosen = i;
      break;
    }
  }
  if (FT_New_Face(font->library_, file.c_str(), chosen, &font->face_)) {
    font->face_ = nullptr;
    return nullptr;
  }
  return font;
}

}  // namespace glyph_fonts
