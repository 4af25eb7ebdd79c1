/*
 * Turns a few hand-placed prototypes into a complete model image and puts it on disk or into the
 * engine's shared state. Sections lays out the raw tables, from which the image is packed; Load
 * then runs that image through the real parser, so the layout here must match what the parser
 * expects.
 */
#include "test_model.h"

#include <fstream>
#include <map>

#include "class_codes.h"
#include "engine_state.h"
#include "language_table.h"

namespace idscanx::fixture {
namespace {

// Writes the low byte first. Negative values keep their two's complement form: an int16_t of -1
// gives FF FF.
template <typename T>
void Put(std::vector<uint8_t>& out, T v) {
  for (size_t i = 0; i < sizeof(T); ++i) out.push_back(uint8_t(uint64_t(v) >> (8 * i)));
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace

Vec Around(int offset, int dims) {
  Vec v;
  v.fill(127);
  for (int i = 0; i < dims; ++i) v[size_t(i)] = uint8_t(127 + offset);
  return v;
}

std::array<std::vector<uint8_t>, kSectionCount> TestModel::Sections() const {
  std::array<std::vector<uint8_t>, kSectionCount> s;
  // Each cluster has the same running end, so cluster 0 spans all prototypes and the later ones
  // are empty.
  for (int c = 0; c < kClusters; ++c) Put(s[0], uint16_t(protos.size()));
  for (int16_t v : projection) Put(s[1], v);
  for (const auto& p : protos) s[2].insert(s[2].end(), p.begin(), p.end());
  for (int16_t c : protoClass) Put(s[3], c);
  // Glyphs project to 127s, so cluster 0 is the nearest centre.
  for (int c = 0; c < kClusters; ++c)
    for (int d = 0; d < kDims; ++d) s[4].push_back(c == 0 ? 127 : 250);
  for (int i = 0; i < kNarrowSlots; ++i) {
    const Vec v = size_t(i) < narrow.size() ? narrow[size_t(i)] : Around(120);
    s[5].insert(s[5].end(), v.begin(), v.end());
    Put(s[6], int16_t(size_t(i) < narrowClass.size() ? narrowClass[size_t(i)] : 0));
  }
  for (int c = 0; c < kClassCount; ++c) Put(s[7], CharacterCodeOfClass(c));
  std::vector<uint16_t> starts(kPairStarts, 0);
  // The leading 0 makes position 0 an empty list, which is where characters without successors
  // point. A first entry {a, b, c} starts at 1 and the next at 4.
  std::vector<int16_t> succ{0};
  for (const auto& p : pairs) {
    starts[CharacterCodeOfClass(p[0]) & 0x7FFF] = uint16_t(succ.size());
    for (size_t k = 1; k < p.size(); ++k) succ.push_back(int16_t(CharacterCodeOfClass(p[k])));
    succ.push_back(0);
  }
  for (int16_t v : succ) Put(s[8], v);
  for (uint16_t v : starts) Put(s[9], v);
  return s;
}

void TestModel::WriteTo(const std::string& folder) const {
  WriteFile(folder + "mp40.db", Image());
  WriteFile(folder + "mp40.lst", WritePrototypeLists(lists));
}

void TestModel::Load() const {
  ReleaseModel();
  EngineState& e = Engine();
  e.modelImage = Image();
  if (ParseModelImage(e.modelImage, e.model) != 0) throw std::runtime_error("test model rejected");
  e.loadedChinese = 1;
  e.lists = lists;
  // Ends each list with -1 unless it already has one; an empty list becomes just -1.
  for (auto& l : e.lists)
    if (l.empty() || l.back() != -1) l.push_back(-1);
}

TestModel MinimalModel() {
  TestModel m;
  // The first place runs from 137 to 166, so class 0 lies nearest to a glyph of 127s.
  for (int i = 0; i < 30; ++i) {
    m.protos.push_back(Around(10 + i));
    m.protoClass.push_back(int16_t(i));
  }
  return m;
}

}  // namespace idscanx::fixture
