// A small, fully controlled mp40.db for the tests: a zero projection (every
// glyph projects to 127s), prototypes placed by the test, real class codes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model_file.h"
#include "model_layout.h"

namespace idscanx::fixture {

using Vec = std::array<uint8_t, 64>;
// A vector 127 everywhere except `offset` added in the first `dims` places.
Vec Around(int offset, int dims = 1);

struct TestModel {
  std::vector<Vec> protos;          // section 3 (cluster 0 holds them all)
  std::vector<int16_t> protoClass;  // section 4
  std::vector<Vec> narrow;          // section 6 (padded to 1004)
  std::vector<int16_t> narrowClass;
  std::vector<std::vector<int>> pairs;  // {a, b, c...}: class a may be followed by b, c...
  std::vector<int16_t> projection = std::vector<int16_t>(64 * 768, 0);
  PrototypeLists lists;  // empty lists by default

  std::array<std::vector<uint8_t>, kSectionCount> Sections() const;
  std::vector<uint8_t> Image() const { return WriteModelImage(Sections()); }
  // Writes mp40.db and mp40.lst into `folder` (with trailing slash).
  void WriteTo(const std::string& folder) const;
  // Makes this the engine's loaded model (state reset first).
  void Load() const;
};

// A model with one prototype per given class, all at 127 + distinct offsets.
TestModel MinimalModel();

}  // namespace idscanx::fixture
