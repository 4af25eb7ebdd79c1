// Loading glyphk models: what the loader accepts and what it refuses.
#include <gtest/gtest.h>

#include <functional>

#include "GlyphkModel.h"
#include "SyntheticModel.h"
#include "testsupport/BadFiles.h"
#include "testsupport/TempDir.h"
#include "glyphk/glyphk.h"

namespace {

using glyphk_test::ModelSpec;

// The baseline the other tests vary: three prototypes in two clusters. The ends are exclusive, so
// {2, 3} gives prototypes 0 and 1 to cluster 0 and prototype 2 to cluster 1.
ModelSpec ValidModel() {
  ModelSpec s;
  s.leadCount = 3;
  s.leadWidth = 2;
  s.clustersKept = 2;
  s.clusterSplit = 1;
  s.aux = true;
  s.prototypes = {glyphk_test::At(1), glyphk_test::At(2), glyphk_test::At(3)};
  s.codes = {10, 11, 12};
  s.auxBytes = {-1, 2, 3};
  s.centres = {glyphk_test::At(1), glyphk_test::At(3)};
  s.ends = {2, 3};
  return s;
}

// Goes through a real file and the exported entry, so reading is covered as well as parsing. Each
// call overwrites the same model.db, and the caller must free a handle that is not null.
GlyphkHandle* LoadBytes(const testsupport::TempDir& dir, const std::vector<uint8_t>& bytes) {
  const std::string path = dir / "model.db";
  testsupport::WriteFile(path, std::string(bytes.begin(), bytes.end()));
  return GTTQ_GLYPHK_Initial(path.c_str());
}

TEST(GlyphkModel, LoadsAValidModelAndIndexesItsSections) {
  testsupport::TempDir dir;
  GlyphkHandle* h = LoadBytes(dir, glyphk_test::WriteModel(ValidModel()));
  ASSERT_NE(h, nullptr);
  // ValidModel does not set this word, so the value comes from WriteModel; the loader carries it
  // through without refusing it.
  EXPECT_EQ(h->view.header.reserved, 0x5555);
  EXPECT_EQ(h->view.header.prototypeCount, 3);
  EXPECT_EQ(h->codes, (std::vector<uint16_t>{10, 11, 12}));
  EXPECT_EQ(h->ends, (std::vector<int32_t>{2, 3}));
  ASSERT_NE(h->view.aux, nullptr);
  // Auxiliary bytes are signed, so a byte of 0xFF has to read back as -1.
  EXPECT_EQ(h->view.aux[0], -1);
  EXPECT_EQ(h->view.lead[0], 0x77);  // the lead block is skipped, not lost
  GTTQ_GLYPHK_Exit(h);
  // Freeing null must do nothing.
  GTTQ_GLYPHK_Exit(nullptr);
}

TEST(GlyphkModel, RefusesHeadersAndFilesThatCannotDescribeAModel) {
  struct Case {
    const char* what;
    std::function<void(ModelSpec&)> change;
  };
  // Each row breaks the baseline in one place, so an accepted file points at the check that
  // failed. The numbers sit just past a limit where there is one: 72 is the next multiple of 8
  // after 64, a split of 3 exceeds two clusters, and an end of 4 exceeds three prototypes.
  const Case cases[] = {
      {"lead count below 0", [](ModelSpec& s) { s.leadCount = -1; }},
      {"lead width 0", [](ModelSpec& s) { s.leadWidth = 0; }},
      {"lead width below 0", [](ModelSpec& s) { s.leadWidth = -2; }},
      {"feature length not 392", [](ModelSpec& s) { s.featureDim = 384; }},
      {"projection length not a multiple of 8", [](ModelSpec& s) { s.projDim = 12; }},
      {"projection length 0", [](ModelSpec& s) { s.projDim = 0; }},
      {"projection length above 64", [](ModelSpec& s) { s.projDim = 72; }},
      {"no prototypes", [](ModelSpec& s) { s.prototypeCount = 0; }},
      {"negative prototype count", [](ModelSpec& s) { s.prototypeCount = -3; }},
      {"no clusters", [](ModelSpec& s) { s.clusterCount = 0; }},
      {"no clusters kept", [](ModelSpec& s) { s.clustersKept = 0; }},
      {"more than 128 clusters kept", [](ModelSpec& s) { s.clustersKept = 129; }},
      {"split below 0", [](ModelSpec& s) { s.clusterSplit = -1; }},
      {"split above the cluster count", [](ModelSpec& s) { s.clusterSplit = 3; }},
      {"cluster ends that fall", [](ModelSpec& s) { s.ends = {3, 2}; }},
      {"cluster end past the prototypes", [](ModelSpec& s) { s.ends = {2, 4}; }},
      {"auxiliary section missing", [](ModelSpec& s) { s.auxBytes.pop_back(); }},
  };
  testsupport::TempDir dir;
  for (const Case& c : cases) {
    // A fresh copy for each case keeps one change from hiding behind an earlier one.
    ModelSpec s = ValidModel();
    c.change(s);
    EXPECT_EQ(LoadBytes(dir, glyphk_test::WriteModel(s)), nullptr) << c.what;
  }
  // Every file shorter than its sections, down to an empty one.
  const std::vector<uint8_t> full = glyphk_test::WriteModel(ValidModel());
  // Cuts of 1 and 3 shorten and then remove the three auxiliary bytes that end the file. The last
  // two leave only the 24-byte header, then nothing at all.
  for (size_t cut : {size_t{1}, size_t{3}, size_t{300}, full.size() - 24, full.size()}) {
    std::vector<uint8_t> shorter(full.begin(), full.end() - static_cast<std::ptrdiff_t>(cut));
    EXPECT_EQ(LoadBytes(dir, shorter), nullptr) << "cut " << cut;
  }
  EXPECT_EQ(GTTQ_GLYPHK_Initial((dir / "missing.db").c_str()), nullptr);
  EXPECT_EQ(GTTQ_GLYPHK_Initial(nullptr), nullptr);
}

TEST(GlyphkModel, RefusesWhatIsNoReadableRegularFile) {
  testsupport::TempDir dir;
  const std::string path = dir / "glyphk.db";
  testsupport::WriteFile(path, "");
  const std::vector<uint8_t> good = glyphk_test::WriteModel(ValidModel());
  testsupport::WriteFile(path, std::string(good.begin(), good.end()));
  for (testsupport::BadFile kind : testsupport::BadFileKinds()) {
    // Puts a bad file at the same path for one pass of the loop.
    testsupport::BadFileInPlace bad(path, kind);
    EXPECT_EQ(GTTQ_GLYPHK_Initial(path.c_str()), nullptr) << testsupport::BadFileName(kind);
  }
  // Loading the original again shows that the path and the model were good, so the refusals above
  // came from the kind of file alone.
  GlyphkHandle* h = GTTQ_GLYPHK_Initial(path.c_str());
  EXPECT_NE(h, nullptr);
  GTTQ_GLYPHK_Exit(h);
}

// Cluster ends may repeat or start at 0, as long as they do not fall. The file length is a lower
// bound, so one extra byte at the end is accepted.
TEST(GlyphkModel, AcceptsEmptyClustersAndALongerFile) {
  ModelSpec s = ValidModel();
  s.ends = {0, 3};  // cluster 0 owns no prototype
  std::vector<uint8_t> bytes = glyphk_test::WriteModel(s);
  bytes.push_back(0);
  testsupport::TempDir dir;
  GlyphkHandle* h = LoadBytes(dir, bytes);
  EXPECT_NE(h, nullptr);
  GTTQ_GLYPHK_Exit(h);
}

}  // namespace
