// Renders a line of text with FreeType for the line recogniser's tests and
// benchmarks: glyphs placed along the baseline by their advances, with a
// letter spacing (negative: touching), optional emboldening and light,
// seeded noise. Gives the
// packed page, the line's box and each character's ink box.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace glyph_fonts {

struct InkBox {
  int left = 0, top = 0, right = -1, bottom = -1;  // inclusive page pixels
};

struct LineOptions {
  int pixelSize = 32;
  int letterSpacing = 0;  // pixels added to every advance
  bool bold = false;      // outlines thickened by about a twentieth of the size
  bool noise = true;
  uint32_t seed = 1;
  int margin = 12;
};

struct RenderedLine {
  int width = 0, height = 0;
  std::vector<uint8_t> bits;  // rows of (width + 7) / 8 bytes, top bit first, set = ink
  InkBox line;                // the ink of the whole line
  std::vector<InkBox> chars;  // one per character with ink, in order
  std::u32string inked;       // those characters
};

class LineFont {
 public:
  // The face of file whose family name contains prefer (the first when none
  // does); null when FreeType cannot open it.
  static std::unique_ptr<LineFont> Open(const std::string& file, const std::string& prefer);
  ~LineFont();
  LineFont(const LineFont&) = delete;
  LineFont& operator=(const LineFont&) = delete;

  // False when no character of text has a glyph.
  bool Render(const std::u32string& text, const LineOptions& options, RenderedLine* out) const;

 private:
  LineFont() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

std::u32string FromUtf8(const std::string& s);

}  // namespace glyph_fonts
