#include "testsupport/render/FontFaces.h"

namespace glyphrender {

FontFaces::FontFaces() {
  if (FT_Init_FreeType(&lib_) != 0) lib_ = nullptr;
}

FontFaces::~FontFaces() {
  for (auto& [file, face] : faces_) FT_Done_Face(face);
  if (lib_ != nullptr) FT_Done_FreeType(lib_);
}

FT_Face FontFaces::Face(const std::string& file) {
  if (lib_ == nullptr) return nullptr;
  if (auto it = faces_.find(file); it != faces_.end()) return it->second;
  FT_Face face = nullptr;
  if (FT_New_Face(lib_, file.c_str(), 0, &face) != 0) return nullptr;
  faces_.emplace(file, face);
  return face;
}

}  // namespace glyphrender
