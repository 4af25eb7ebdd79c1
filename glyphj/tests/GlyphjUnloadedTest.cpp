// glyphj before its model is loaded, and the files the loader refuses. Runs
// in a process of its own: the model, once loaded, stays for the process.
#include <gtest/gtest.h>

#include <functional>

#include "GeneratedModel.h"
#include "GlyphjModel.h"
#include "GlyphjSearch.h"
#include "glyphj/glyphj.h"
#include "testsupport/BadFiles.h"

namespace {

// The order of the steps matters: a load that succeeds lasts for the process, so the calls without
// a model come first and the one good load comes last.
TEST(GlyphjUnloaded, CallsBeforeALoadFailAndBadFilesLeaveItUnloaded) {
  uint8_t image[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  uint8_t square[64 * 64] = {};
  uint8_t feature[64] = {};
  GlyphCandidates out{};
  // Without a model the recognition entries answer -1 and the distance entries 255, whatever the
  // image holds.
  EXPECT_EQ(GTTQ_GLYPHJ_ALL_RECG(image, 8, 8, &out, 72), -1);
  EXPECT_EQ(GTTQ_GLYPHJ_ALL_RECG_64(square, 8, 8, &out, 72), -1);
  EXPECT_EQ(GTTQ_GLYPHJB_SYMB_RECG(feature, 8, 8, &out, 72), -1);
  EXPECT_EQ(GTTQ_GLYPHJB_ALL_RECG_FAST(feature, 8, 8, &out, 72), -1);
  EXPECT_EQ(GTTQ_GLYPHJ_GETDISTANCE(image, 8, 8, 5), 255);
  EXPECT_EQ(GTTQ_GLYPHJB_GETDISTANCE(feature, 5), 255);

  testsupport::TempDir dir;
  const std::string folder = dir.path() + "/";
  EXPECT_EQ(GTTQ_GLYPHJ_Initial(folder.c_str()), 0);  // no files
  EXPECT_EQ(GTTQ_GLYPHJ_Initial(nullptr), 0);
  glyphj_test::GeneratedModel model;
  model.WriteTo(dir.path());
  const std::string db = testsupport::ReadFile(dir / "glyphj.db");
  // The cluster table beside it is still whole, so the missing last byte of the model file is the
  // only reason for the refusal.
  testsupport::WriteFile(dir / "glyphj.db", db.substr(0, db.size() - 1));
  EXPECT_EQ(GTTQ_GLYPHJ_Initial(folder.c_str()), 0);  // one byte short
  EXPECT_EQ(glyphj::LoadedModel(), nullptr);
  EXPECT_EQ(GTTQ_GLYPHJB_GETDISTANCE(feature, 5), 255);

  // The full model file goes back first, so that the absent cluster table is the only thing wrong
  // in the next load.
  testsupport::WriteFile(dir / "glyphj.db", db);
  std::remove((dir / "glyphj.cls").c_str());
  EXPECT_EQ(GTTQ_GLYPHJ_Initial(folder.c_str()), 0);  // no cluster table
  model.WriteTo(dir.path());
  // Either file as a folder, a device, empty, missing or unreadable: refused,
  // never thrown out of the library.
  for (const char* file : {"glyphj.db", "glyphj.cls"}) {
    for (testsupport::BadFile kind : testsupport::BadFileKinds()) {
      // One file is bad at a time while the other stays good. The load after the loops expects 1,
      // so both files must be whole again once each bad one goes out of scope.
      testsupport::BadFileInPlace bad(dir / file, kind);
      EXPECT_EQ(GTTQ_GLYPHJ_Initial(folder.c_str()), 0) << file << " " << testsupport::BadFileName(kind);
    }
  }
  EXPECT_EQ(glyphj::LoadedModel(), nullptr);
  EXPECT_EQ(GTTQ_GLYPHJ_Initial(folder.c_str()), 1);
  EXPECT_NE(glyphj::LoadedModel(), nullptr);
}

TEST(GlyphjModelFiles, RefusesWrongSizesAndClusterTablesThatDoNotFit) {
  using glyphj_test::GeneratedModel;
  // A named change to a pair of images that would otherwise parse; the name is printed when the
  // parser accepts the result.
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>& db, std::vector<uint8_t>& cls)> change;
  };
  // The bounds follow the kClasses positions in the same table, two bytes each with the low byte
  // first, so bound i starts at byte 2 * (kClasses + i).
  auto setBound = [](std::vector<uint8_t>& cls, int i, int v) {
    cls[2 * (glyphj::kClasses + i)] = static_cast<uint8_t>(v & 0xFF);
    cls[2 * (glyphj::kClasses + i) + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
  };
  // Bytes 10 and 11 hold position 5: two 0xFF bytes make it -1, and 0x78, 0x1A make it 6776, one
  // past the last class. Setting bound 5 to 3 needs an earlier bound above 3 to make the row fall.
  const Case cases[] = {
      {"model a byte short", [](auto& db, auto&) { db.pop_back(); }},
      {"cluster table a byte short", [](auto&, auto& cls) { cls.pop_back(); }},
      {"cluster table a byte long", [](auto&, auto& cls) { cls.push_back(0); }},
      {"position below 0", [](auto&, auto& cls) { cls[10] = 0xFF, cls[11] = 0xFF; }},
      {"position past the classes", [](auto&, auto& cls) { cls[10] = 6776 & 0xFF, cls[11] = 6776 >> 8; }},
      {"bounds that fall", [&](auto&, auto& cls) { setBound(cls, 5, 3); }},
      {"bounds not from 0", [&](auto&, auto& cls) { setBound(cls, 0, 1); }},
      {"clusters not ending at 6693", [&](auto&, auto& cls) { setBound(cls, 256, 6692); }},
      {"last range not ending at 6776", [&](auto&, auto& cls) { setBound(cls, 257, 6775); }},
  };
  const GeneratedModel model;
  for (const Case& c : cases) {
    // Fresh copies for each case keep one change from hiding the effect of the next.
    std::vector<uint8_t> db = model.Db(), cls = model.Cls();
    c.change(db, cls);
    glyphj::Model m;
    EXPECT_FALSE(glyphj::ParseModel(db, cls, &m)) << c.what;
  }
  std::vector<uint8_t> db = model.Db();
  // Extra bytes after the model data are accepted, while the cluster table above is refused for a
  // single byte too many.
  db.push_back(7);
  glyphj::Model m;
  EXPECT_TRUE(glyphj::ParseModel(db, model.Cls(), &m));
}

TEST(GlyphjClusterSearch, SmallClustersRankOnlyWhatTheyHold) {
  // Cluster 0 holds 5 classes and is nearest; the rest of 0..6692 sits in
  // cluster 255, which is far and outside the 24 nearest.
  glyphj_test::GeneratedModel gen;
  // Bounds 1 to 255 are all 5, which makes clusters 1 to 254 empty. Cluster 0 holds classes 0..4,
  // cluster 255 holds 5..6692, and the last range holds the 83 classes 6693..6775.
  gen.bounds.assign(258, 5);
  gen.bounds[0] = 0;
  gen.bounds[256] = 6693;
  gen.bounds[257] = 6776;
  // The empty clusters sit between the two filled ones, so they take up the other 23 of the 24
  // nearest places and keep cluster 255 out.
  gen.centre = [](int c) { return c == 0 ? 0 : (c == 255 ? 120 : 10); };
  glyphj::Model m;
  ASSERT_TRUE(glyphj::ParseModel(gen.Db(), gen.Cls(), &m));
  uint8_t feature[64];
  std::fill(feature, feature + 64, uint8_t{128});
  std::vector<glyphj::Candidate> list;
  EXPECT_EQ(glyphj::ClusterSearch(m, feature, 72, &list), 5);
  // In mode 86 the 83 vertical forms join: 88 found, 64 take part.
  EXPECT_EQ(glyphj::ClusterSearch(m, feature, 86, &list), 64);
  // The list keeps all that were found, 5 + 83, even though the returned count stops at 64.
  EXPECT_EQ(list.size(), 88u);
  GlyphCandidates out{};
  // The full search must also return just the five classes of cluster 0 and not pad its answer up
  // to a fixed length.
  EXPECT_EQ(glyphj::SearchAll(m, feature, 30, 30, &out, 72), 5);
  for (int i = 0; i < 5; ++i) EXPECT_LT(out.code[i], 5);
}

}  // namespace
