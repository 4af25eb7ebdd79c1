// The Tesseract engines of one line library and the reference faces' drawn
// shapes, kept together for the life of the library.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TessReader.h"

namespace tesslines {

class ShapeBank;

// The engines of one library, created on first use and kept until Clear.
class ReaderSet {
 public:
  // Null when the model's data is missing.
  Reader* Get(const std::string& model);
  // The reference faces `families` with the shapes drawn in them so far
  // (see GlyphShapes.h).
  ShapeBank& Shapes(const std::vector<std::string>& families);
  void Clear();
  ReaderSet();
  ~ReaderSet();

 private:
  std::vector<std::unique_ptr<Reader>> readers_;
  std::vector<std::pair<std::vector<std::string>, std::unique_ptr<ShapeBank>>> shapes_;
};

}  // namespace tesslines
