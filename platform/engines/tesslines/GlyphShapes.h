// A cell's ink beside characters drawn in reference faces. Models trained
// on other faces misread a glyph as a look-alike of it, often all alike;
// of the readings a cell got, the one whose drawn shape is nearest its ink
// is the likelier. Shapes are compared coarsely (ink shares of a grid over
// the ink's box, smoothed), so that face and stroke weight matter little.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TessReader.h"

namespace tesslines {

class ShapeBank {
 public:
  static constexpr int kGrid = 16;
  using Shape = std::array<float, kGrid * kGrid>;  // zero mean, unit length

  // The installed faces of `families` (fontconfig family names); those not
  // installed are left out.
  explicit ShapeBank(const std::vector<std::string>& families);
  ShapeBank(const ShapeBank&) = delete;
  ShapeBank& operator=(const ShapeBank&) = delete;
  ~ShapeBank();

  bool Empty() const;
  // How alike (-1 to 1) `ink` is to `utf8` drawn in the face that draws it
  // likest; none when no face draws it.
  std::optional<float> Likeness(const Shape& ink, const std::string& utf8);

  // The mean over the faces of how alike `ink` is to `utf8`; none unless
  // every face draws it. A face's own way with a glyph counts less so.
  std::optional<float> MeanLikeness(const Shape& ink, const std::string& utf8);
  // Keeps the characters `make()` gives, drawn in every face, as the pool
  // `key`, on first use.
  template <typename Make>
  void KeepPool(const std::string& key, Make make) {
    if (pools_.find(key) == pools_.end()) SetPool(key, make());
  }
  // Of the pool `key`, the character whose drawn shapes are likest `ink`
  // on the faces' mean, and that likeness; none for an empty pool.
  std::optional<Choice> Likest(const Shape& ink, const std::string& key) const;

  // The shape of the ink of `box` on `page`; none for a box without ink.
  static std::optional<Shape> ShapeOf(const PagePicture& page, const Box& box);

 private:
  const std::vector<Shape>& Drawn(const std::string& utf8);
  std::vector<Shape> Draw(const std::string& utf8) const;
  void SetPool(const std::string& key, const std::vector<std::string>& characters);

  // A pool's characters and their shapes, one a face each, one after the
  // other.
  struct Pool {
    std::vector<std::string> characters;
    std::vector<Shape> shapes;
  };

  struct Faces;
  std::unique_ptr<Faces> faces_;
  std::map<std::string, std::vector<Shape>> drawn_;
  std::map<std::string, Pool> pools_;
};

// The reference faces for a page's script: a Song, a Hei and a Kai face.
std::vector<std::string> ReferenceFaces(bool traditional);

}  // namespace tesslines
