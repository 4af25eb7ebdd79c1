// Every malformed section is refused before anything reads it; this test
// also runs in an AddressSanitizer build of the parser.
#include <gtest/gtest.h>

#include <functional>

#include "idscanx/idscanx.h"
#include "model_file.h"
#include "test_model.h"

using namespace idscanx;
using idscanx::fixture::MinimalModel;

namespace {

using Sections = std::array<std::vector<uint8_t>, kSectionCount>;

// Writes a 16-bit value with its low byte first. The index counts words, not bytes: index 5
// changes bytes 10 and 11. The section must already be long enough.
void SetU16(std::vector<uint8_t>& s, size_t index, uint16_t v) {
  s[2 * index] = uint8_t(v);
  s[2 * index + 1] = uint8_t(v >> 8);
}

TEST(ModelSections, ValidImageParses) {
  ModelSections m;
  auto image = MinimalModel().Image();
  ASSERT_EQ(ParseModelImage(image, m), 0);
  EXPECT_EQ(m.prototypeCount, 30);
  // These counts are elements of two bytes, which gives the section sizes the refusal cases below
  // fall just short of: 64 * 768 values take 98304 bytes, 9786 codes take 19572 and 32768 pair
  // starts take 65536.
  EXPECT_EQ(m.projection.size(), 64u * 768u);
  EXPECT_EQ(m.classCode.size(), 9786u);
  EXPECT_EQ(m.pairStart.size(), 32768u);
  EXPECT_EQ(ParseModelImage({}, m), -3);
}

TEST(ModelSections, EachBadSectionIsRefused) {
  // Each case spoils one thing by the smallest step that matters. Sizes are mostly a byte or a
  // word short, class 9786 is one past the last class 9785, and an end of 31 is one past the 30
  // prototypes.
  struct Case {
    const char* what;
    std::function<void(Sections&)> spoil;
  } cases[] = {
      {"cluster ends short", [](Sections& s) { s[0].resize(1022); }},
      {"projection short", [](Sections& s) { s[1].resize(98302); }},
      {"prototypes not whole", [](Sections& s) { s[2].resize(s[2].size() - 1); }},
      {"class count differs", [](Sections& s) { s[3].resize(s[3].size() - 2); }},
      {"centres short", [](Sections& s) { s[4].resize(32767); }},
      {"narrow short", [](Sections& s) { s[5].resize(64255); }},
      {"narrow classes short", [](Sections& s) { s[6].resize(2006); }},
      {"codes short", [](Sections& s) { s[7].resize(19570); }},
      {"successors odd", [](Sections& s) { s[8].push_back(0); }},
      {"pair starts short", [](Sections& s) { s[9].resize(65534); }},
      {"ends out of order", [](Sections& s) { SetU16(s[0], 0, 20); SetU16(s[0], 1, 10); }},
      {"end past the prototypes", [](Sections& s) { SetU16(s[0], 511, 31); }},
      {"class 9786", [](Sections& s) { SetU16(s[3], 0, 9786); }},
      {"negative class", [](Sections& s) { SetU16(s[3], 5, 0xFFFF); }},
      {"narrow class 9786", [](Sections& s) { SetU16(s[6], 1003, 9786); }},
      {"list start outside", [](Sections& s) { SetU16(s[9], 100, uint16_t(s[8].size() / 2)); }},
      {"last list open", [](Sections& s) { s[8].push_back(5); s[8].push_back(0); }},
  };
  for (const auto& c : cases) {
    // Every case starts from a new set of valid sections, so the damage done by one cannot cause
    // the refusal of the next.
    Sections s = MinimalModel().Sections();
    c.spoil(s);
    auto image = WriteModelImage(s);
    if (std::string(c.what) == "pair starts short") image.resize(image.size() - 4);
    ModelSections m;
    EXPECT_EQ(ParseModelImage(image, m), kErrWrongModel) << c.what;
    // A refused image must not leave a partly filled model that a caller could go on to use.
    EXPECT_EQ(m.prototypeCount, 0) << c.what;
  }
}

TEST(ModelSections, HeaderAndFileEnd) {
  auto image = MinimalModel().Image();
  ModelSections m;
  auto zeroWord = image;
  // Bytes 4 to 7 follow the four signature bytes; clearing them is enough for a refusal although
  // all sections are intact.
  zeroWord[4] = zeroWord[5] = zeroWord[6] = zeroWord[7] = 0;
  EXPECT_EQ(ParseModelImage(zeroWord, m), kErrWrongModel);
  // Cut anywhere inside the sections: always refused, never read past.
  for (size_t cut : {size_t(7), size_t(12), size_t(2000), image.size() / 2, image.size() - 1}) {
    // The copy gets a buffer of its own that ends at the cut, so the sanitizer can notice a read
    // past it. Cutting at 7 splits the second word, 12 leaves the first length without data, and
    // the last cut drops a single byte.
    std::vector<uint8_t> shortImage(image.begin(), image.begin() + long(cut));
    EXPECT_EQ(ParseModelImage(shortImage, m), kErrWrongModel) << cut;
  }
  // A length word claiming more than the file holds.
  auto huge = image;
  // With this length, a 32-bit sum of offset and length would wrap: 12 + 0xFFFFFFFF gives 11,
  // which looks as if it fitted.
  huge[8] = huge[9] = huge[10] = huge[11] = 0xFF;
  EXPECT_EQ(ParseModelImage(huge, m), kErrWrongModel);
}

}  // namespace
