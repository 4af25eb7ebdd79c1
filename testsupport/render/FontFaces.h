// FreeType faces for rendered fixtures, tools and benchmarks: one FreeType
// library and each font file opened once, closed together.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <string>

namespace glyphrender {

class FontFaces {
 public:
  FontFaces();
  ~FontFaces();
  FontFaces(const FontFaces&) = delete;
  FontFaces& operator=(const FontFaces&) = delete;

  // False when FreeType did not start (every Face is null then).
  bool Ready() const { return lib_ != nullptr; }
  // The first face of the file, opened on first use; null when it cannot be
  // opened (asked again, it is tried again).
  FT_Face Face(const std::string& file);

 private:
  FT_Library lib_ = nullptr;
  std::map<std::string, FT_Face> faces_;
};

}  // namespace glyphrender
