#include "GlyphRender.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>

#include "linerec/chinese/ClassTables.h"
#include "linerec/chinese/GlyphFeature.h"
#include "linerec/chinese/GlyphNormalise.h"
#include "win/codepage.h"

struct GlyphRenderer::Impl {
  FT_Library library = nullptr;
  std::vector<FT_Face> faces;
};

GlyphRenderer::GlyphRenderer() : impl_(std::make_unique<Impl>()) {
  FT_Init_FreeType(&impl_->library);
}

GlyphRenderer::~GlyphRenderer() {
  for (FT_Face f : impl_->faces) FT_Done_Face(f);
  if (impl_->library != nullptr) FT_Done_FreeType(impl_->library);
}

bool GlyphRenderer::AddFont(const FontSpec& spec) {
  if (impl_->library == nullptr) return false;
  FT_Face probe = nullptr;
  if (FT_New_Face(impl_->library, spec.path.c_str(), -1, &probe) != 0) return false;
  const long faces = probe->num_faces;
  FT_Done_Face(probe);
  for (long i = 0; i < faces; ++i) {
    FT_Face face = nullptr;
    if (FT_New_Face(impl_->library, spec.path.c_str(), i, &face) != 0) continue;
    const std::string family = face->family_name != nullptr ? face->family_name : "";
    if (spec.familyPart.empty() || family.find(spec.familyPart) != std::string::npos) {
      impl_->faces.push_back(face);
      return true;
    }
    FT_Done_Face(face);
  }
  return false;
}

int GlyphRenderer::FontCount() const { return static_cast<int>(impl_->faces.size()); }

bool GlyphRenderer::HasChar(int font, char32_t ch) const {
  return FT_Get_Char_Index(impl_->faces[font], ch) != 0;
}

bool GlyphRenderer::Render(int font, char32_t ch, int pixelSize, int threshold,
                           BitGlyph* out) const {
  FT_Face face = impl_->faces[font];
  const FT_UInt index = FT_Get_Char_Index(face, ch);
  if (index == 0) return false;
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) return false;
  const FT_Bitmap& bm = face->glyph->bitmap;
  if (bm.width == 0 || bm.rows == 0 || bm.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
  const int w = static_cast<int>(bm.width) + 4;
  const int h = static_cast<int>(bm.rows) + 4;
  out->width = w;
  out->height = h;
  out->stride = (w + 7) / 8;
  out->bits.assign(static_cast<size_t>(out->stride) * h, 0);
  bool ink = false;
  for (unsigned y = 0; y < bm.rows; ++y)
    for (unsigned x = 0; x < bm.width; ++x)
      if (bm.buffer[y * bm.pitch + x] >= threshold) {
        const int px = static_cast<int>(x) + 2, py = static_cast<int>(y) + 2;
        out->bits[static_cast<size_t>(py) * out->stride + (px >> 3)] |=
            static_cast<uint8_t>(0x80 >> (px & 7));
        ink = true;
      }
  return ink;
}

char32_t ClassCharacter(int cls) {
  if (cls < 0 || cls >= kClassCount) return 0;
  const uint16_t v = GlyphCodeTable[cls];
  const char lo = static_cast<char>(v & 0xFF), hi = static_cast<char>(v >> 8);
  if (lo == hi && static_cast<unsigned char>(lo) < 0x80) return static_cast<char32_t>(lo);
  const char bytes[2] = {lo, hi};
  const std::u16string u = win::ToUtf16(std::string_view(bytes, 2), 936);
  if (u.size() != 1 || u[0] == u'?' || u[0] == 0xFFFD) return 0;
  return u[0];
}

bool GlyphOf(const BitGlyph& g, uint8_t* glyph) {
  if (g.width < 1 || g.height < 1) return false;
  return Card_PrepareGlyphFromBitmap(glyph, g.bits.data(), g.stride, 0, g.width - 1, 0,
                                     g.height - 1) == 0;
}

void RawFeatureOf(const uint8_t* glyph, uint8_t* raw) {
  RawFeature f{};
  Card_EdgeFeatures(glyph, &f);
  Card_BlockSums(glyph, f.cells + 512);
  std::memcpy(raw, f.cells, 768);
}
