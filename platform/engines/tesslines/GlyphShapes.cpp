// A cell's ink beside characters drawn in reference faces (see GlyphShapes.h).
#include "GlyphShapes.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

#include "win/strings.h"

namespace tesslines {
namespace {

// Ink shares of a grid over a picture's ink box, smoothed over a cell's
// neighbours, then centred and scaled to unit length. `inked(x, y)` tells
// the pixels of a `w` x `h` picture.
template <typename Inked>
std::optional<ShapeBank::Shape> ShapeOfInk(int w, int h, Inked inked) {
  constexpr int n = ShapeBank::kGrid;
  // Starting the bounds inside out means a picture without an inked pixel leaves `right` at -1,
  // below `left`, which the check after the scan turns into no shape.
  int left = w, right = -1, top = h, bottom = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (inked(x, y)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  if (right < left) return std::nullopt;
  const int iw = right - left + 1, ih = bottom - top + 1;
  // Each grid cell over its share of the box, at least a pixel (a box
  // thinner than the grid repeats its pixels).
  std::array<float, n * n> ink{};
  for (int gy = 0; gy < n; ++gy) {
    // Integer division spreads the remainder over the grid. With a box 20 wide, column 0 covers
    // pixel 0 and column 3 covers pixels 3 and 4; with a box 8 wide, columns 0 and 1 both read
    // pixel 0. The start stays inside the box because `gy` is below `n`, so even the forced single
    // pixel never leaves it.
    const int y0 = top + gy * ih / n, y1 = std::max(y0 + 1, top + (gy + 1) * ih / n);
    for (int gx = 0; gx < n; ++gx) {
      const int x0 = left + gx * iw / n, x1 = std::max(x0 + 1, left + (gx + 1) * iw / n);
      int count = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) count += inked(x, y) ? 1 : 0;
      ink[gy * n + gx] = static_cast<float>(count) / static_cast<float>((x1 - x0) * (y1 - y0));
    }
  }
  ShapeBank::Shape s{};
  double mean = 0;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float sum = 0;
      int count = 0;
      for (int v = std::max(0, y - 1); v <= std::min(n - 1, y + 1); ++v)
        for (int u = std::max(0, x - 1); u <= std::min(n - 1, x + 1); ++u) {
          sum += ink[v * n + u];
          ++count;
        }
      // The divisor is the number of neighbours that exist: 4 in a corner, 6 on an edge, 9 inside.
      // Border cells are therefore not darkened by the missing ones.
      s[y * n + x] = sum / count;
      mean += s[y * n + x];
    }
  mean /= n * n;
  double length = 0;
  for (float& v : s) {
    v = static_cast<float>(v - mean);
    length += double(v) * v;
  }
  // A solid rectangle inks every grid cell alike, so nothing is left once the mean is taken off.
  // It gets no shape, which also avoids dividing by zero below.
  if (length <= 1e-12) return std::nullopt;
  const float scale = static_cast<float>(1.0 / std::sqrt(length));
  for (float& v : s) v *= scale;
  return s;
}

// Eight sums side by side, so that the compiler can keep them in one
// vector register.
float Dot(const ShapeBank::Shape& a, const ShapeBank::Shape& b) {
  std::array<float, 8> sums{};
  // The inner loop takes eight values unchecked, so the grid's cell count must stay a multiple of
  // 8 (now 16 x 16 = 256). As shapes have zero mean and unit length, the sum is their correlation,
  // from -1 to 1.
  for (size_t i = 0; i < a.size(); i += 8)
    for (size_t j = 0; j < 8; ++j) sums[j] += a[i + j] * b[i + j];
  float sum = 0;
  for (float v : sums) sum += v;
  return sum;
}

}  // namespace

struct ShapeBank::Faces {
  FT_Library library = nullptr;
  std::vector<FT_Face> faces;
  ~Faces() {
    // Faces belong to the library, so they are released before it.
    for (FT_Face f : faces) FT_Done_Face(f);
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

ShapeBank::ShapeBank(const std::vector<std::string>& families) : faces_(std::make_unique<Faces>()) {
  // On failure the bank simply stays without faces: `Empty()` is true and the likeness queries
  // give none.
  if (FT_Init_FreeType(&faces_->library) != 0) {
    faces_->library = nullptr;
    return;
  }
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (config == nullptr) return;
  for (const std::string& family : families) {
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) continue;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) continue;
    FcChar8 *file = nullptr, *got = nullptr;
    int index = 0;
    // Only the face asked for: fontconfig falls back to any face.
    bool found = false;
    // A font can carry several family names, so each name of the match is compared, and exactly.
    for (int k = 0; FcPatternGetString(match, FC_FAMILY, k, &got) == FcResultMatch; ++k)
      found |= family == reinterpret_cast<const char*>(got);
    // `file` points into `match`, so the face has to be opened before `match` is destroyed. The
    // index picks the face within a collection file and stays 0 if the pattern has none.
    if (found && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      FT_Face face = nullptr;
      if (FT_New_Face(faces_->library, reinterpret_cast<const char*>(file), index, &face) == 0) {
        if (FT_Set_Pixel_Sizes(face, 0, 64) == 0) {
          faces_->faces.push_back(face);
        } else {
          FT_Done_Face(face);
        }
      }
    }
    FcPatternDestroy(match);
  }
  FcConfigDestroy(config);
}

// Defined here, where `Faces` is complete, because the `unique_ptr` needs its destructor.
ShapeBank::~ShapeBank() = default;

bool ShapeBank::Empty() const { return faces_->faces.empty(); }

std::vector<ShapeBank::Shape> ShapeBank::Draw(const std::string& utf8) const {
  std::vector<Shape> shapes;
  const auto c = win::SoleCodePoint(utf8);
  if (!c) return shapes;
  for (FT_Face face : faces_->faces) {
    const FT_UInt glyph = FT_Get_Char_Index(face, *c);
    // A face without the character is skipped, so the result can be shorter than the list of faces
    // and a position in it does not name a face. Callers that need one shape per face compare the
    // sizes.
    if (glyph == 0 || FT_Load_Glyph(face, glyph, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP) != 0) continue;
    const FT_Bitmap& b = face->glyph->bitmap;
    if (b.pixel_mode != FT_PIXEL_MODE_GRAY || b.width == 0 || b.rows == 0) continue;
    const auto shape = ShapeOfInk(static_cast<int>(b.width), static_cast<int>(b.rows), [&](int x, int y) {
      return b.buffer[static_cast<ptrdiff_t>(y) * b.pitch + x] >= 128;
    });
    if (shape) shapes.push_back(*shape);
  }
  return shapes;
}

const std::vector<ShapeBank::Shape>& ShapeBank::Drawn(const std::string& utf8) {
  // An empty result is cached too, so an undrawable character is tried once. Map entries stay put
  // on insertion, which keeps returned references valid.
  if (auto it = drawn_.find(utf8); it != drawn_.end()) return it->second;
  return drawn_.emplace(utf8, Draw(utf8)).first->second;
}

void ShapeBank::SetPool(const std::string& key, const std::vector<std::string>& characters) {
  Pool& pool = pools_[key];
  for (const std::string& c : characters) {
    std::vector<Shape> shapes = Draw(c);
    // Only characters with a shape in every face enter, which keeps the flat layout regular: with
    // 3 faces, character 2 owns shapes 6 to 8.
    if (shapes.empty() || shapes.size() != faces_->faces.size()) continue;
    pool.characters.push_back(c);
    pool.shapes.insert(pool.shapes.end(), shapes.begin(), shapes.end());
  }
}

std::optional<float> ShapeBank::Likeness(const Shape& ink, const std::string& utf8) {
  std::optional<float> best;
  for (const Shape& s : Drawn(utf8)) {
    const float dot = Dot(s, ink);
    // Starting from none rather than 0 lets a negative likeness count as a result.
    if (!best || dot > *best) best = dot;
  }
  return best;
}

std::optional<float> ShapeBank::MeanLikeness(const Shape& ink, const std::string& utf8) {
  const std::vector<Shape>& drawn = Drawn(utf8);
  if (drawn.empty() || drawn.size() != faces_->faces.size()) return std::nullopt;
  float sum = 0;
  for (const Shape& s : drawn) sum += Dot(s, ink);
  return sum / static_cast<float>(drawn.size());
}

std::optional<Choice> ShapeBank::Likest(const Shape& ink, const std::string& key) const {
  const auto it = pools_.find(key);
  if (it == pools_.end() || it->second.characters.empty()) return std::nullopt;
  const Pool& pool = it->second;
  const size_t faces = faces_->faces.size();
  size_t best = 0;
  float likest = -2.0f;
  for (size_t c = 0; c < pool.characters.size(); ++c) {
    float sum = 0;
    // Every character has the same number of shapes, so sums rank them as means would, and one
    // division at the end suffices. Dots of 0.9, 0.8 and 0.7 sum to 2.4 and return 0.8. On a tie
    // the earlier character stays.
    for (size_t f = 0; f < faces; ++f) sum += Dot(pool.shapes[c * faces + f], ink);
    if (sum > likest) {
      likest = sum;
      best = c;
    }
  }
  // The confidence field carries the mean likeness here, not a reader's confidence.
  return Choice{pool.characters[best], likest / static_cast<float>(faces)};
}

std::optional<ShapeBank::Shape> ShapeBank::ShapeOf(const PagePicture& page, const Box& box) {
  if (page.get() == nullptr || box.Empty()) return std::nullopt;
  // Box edges are inclusive, hence the `- 1` here and the `+ 1` in the sizes below. A box partly
  // off the page is judged by the part on it.
  const Box b{std::max(box.left, 0), std::max(box.top, 0), std::min(box.right, page.Width() - 1),
              std::min(box.bottom, page.Height() - 1)};
  if (b.Empty()) return std::nullopt;
  const PixBits bits(page.get());
  return ShapeOfInk(b.right - b.left + 1, b.bottom - b.top + 1,
                    [&](int x, int y) { return bits.Black(b.left + x, b.top + y); });
}

std::vector<std::string> ReferenceFaces(bool traditional) {
  // These must equal the family names fontconfig reports, or the constructor leaves the face out
  // and the means run over fewer faces.
  if (traditional) return {"Noto Serif CJK TC", "Noto Sans CJK TC", "AR PL UKai TW"};
  return {"Noto Serif CJK SC", "Noto Sans CJK SC", "AR PL UKai CN"};
}

}  // namespace tesslines
