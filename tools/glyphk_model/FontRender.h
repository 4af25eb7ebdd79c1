// Renders single characters with FreeType into ink images for the model
// builders: a tight box around the ink, with light, seeded noise.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace glyph_fonts {

struct InkGlyph {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> ink;  // width x height, 0/1
};

struct RenderOptions {
  int pixelSize = 32;
  int threshold = 128;    // coverage 0..255 at which a pixel becomes ink
  int offsetX = 0;        // sub-pixel shift in 1/64 pixel
  int offsetY = 0;
  int stretchPercent = 100;  // horizontal scale
  bool rotate = false;    // a quarter turn clockwise (vertical-writing forms)
};

class Font {
 public:
  // Opens the face of file whose family name contains prefer (the first
  // face when none does); null when FreeType cannot open it.
  static std::unique_ptr<Font> Open(const std::string& file, const std::string& prefer);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& name() const { return name_; }
  bool Has(char32_t c) const;
  // False when the character has no glyph or no ink at this size.
  bool Render(char32_t c, const RenderOptions& options, InkGlyph* out) const;

 private:
  Font() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string name_;
};

// A deterministic noise source (the raw mt19937 sequence, which the standard
// fixes, unlike its distributions).
class Noise {
 public:
  explicit Noise(uint32_t seed) : rng_(seed) {}
  int Uniform(int lo, int hi) { return lo + static_cast<int>(rng_() % static_cast<uint32_t>(hi - lo + 1)); }
  RenderOptions Jitter(int pixelSize);

 private:
  std::mt19937 rng_;
};

// The glyph cropped to its ink, as the line engines hand a character over.
InkGlyph CropToInk(const InkGlyph& g);

}  // namespace glyph_fonts
