/*
 * Covers loading a model from a folder, through the language table and SelectLanguages as well as
 * through TQOCR_IdScanXInit. The minimal model is written to a temporary folder, spoiled where a
 * refusal is wanted, and the outcome is read from the return code and the shared engine state.
 * Since that state outlives a test, the model has to be released before another test can rely on
 * nothing being loaded.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine_state.h"
#include "idscanx/idscanx.h"
#include "language_table.h"
#include "model_file.h"
#include "test_model.h"
#include "testsupport/TempDir.h"

using namespace idscanx;
using idscanx::fixture::MinimalModel;

namespace {

class LanguageSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    // File names are appended to the folder as it stands, so the slash has to be part of it.
    folder_ = dir_.path() + "/";
    MinimalModel().WriteTo(folder_);
    ReleaseModel();
    ASSERT_EQ(BuildLanguageTable(folder_.c_str()), 0);
  }
  void TearDown() override { ReleaseModel(); }
  testsupport::TempDir dir_;
  std::string folder_;
};

TEST_F(LanguageSelection, TableHoldsSixEntriesWithTheFolderAsPassed) {
  const auto& t = Engine().languages;
  ASSERT_EQ(t.size(), 6u);
  const int ids[] = {1, 2, 101, 102, 103, 104};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(t[i].id, ids[i]);
    EXPECT_EQ(t[i].folder, folder_);
  }
  EXPECT_STREQ(ModelFileName(103), "tqfrn20.db");
}

// Ids 2 and 1 share one loaded model. An unchanged buffer address is the sign that the second
// selection did not load it again.
TEST_F(LanguageSelection, IdTwoLoadsAsOneAndOneThenLoadsNothing) {
  const int two[] = {2, -1};
  ASSERT_EQ(SelectLanguages(two), 0);
  EXPECT_EQ(Engine().loadedChinese, 1);
  const uint8_t* image = Engine().modelImage.data();
  const int one[] = {1, -1};
  ASSERT_EQ(SelectLanguages(one), 0);
  EXPECT_EQ(Engine().modelImage.data(), image);  // not reloaded
}

TEST_F(LanguageSelection, RefusedListsAndWesternLanguages) {
  // The list is worked through in order, so id 1 is already loaded when 101 is refused. An error
  // therefore does not mean that nothing was loaded, and the model is released before the next
  // cases.
  const int chineseAndWestern[] = {1, 101, -1};
  EXPECT_EQ(SelectLanguages(chineseAndWestern), kErrWrongModel);
  EXPECT_EQ(Engine().loadedChinese, 1);  // loaded before the western refusal
  ReleaseModel();

  // These lists must be turned down before anything loads. {1, 101, 2} has no -1 at all, so the
  // reader has to give up by the third value or it would run past the vector. A list of just -1 is
  // valid and loads nothing.
  struct Case {
    std::vector<int> ids;
    int code;
  } cases[] = {{{101, 102, -1}, kErrModelFile},
               {{1, 2, -1}, kErrModelFile},
               {{1, 101, 2}, kErrModelFile},  // three values
               {{7, -1}, kErrModelFile},
               {{-1}, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(SelectLanguages(c.ids.data()), c.code) << c.ids[0];
    EXPECT_EQ(Engine().loadedChinese, 0) << c.ids[0];
  }
}

TEST(ModelInit, FolderIsJoinedUnchangedAndBadFilesAreRefused) {
  testsupport::TempDir dir;
  const std::string base = dir.path();
  MinimalModel().WriteTo(base + "/data/");  // no such folder: nothing written
  std::filesystem::create_directories(base + "/data");
  MinimalModel().WriteTo(base + "/data/");
  EXPECT_EQ(TQOCR_IdScanXInit((base + "/data").c_str()), kErrModelFile);  // ".../datamp40.db"
  EXPECT_EQ(TQOCR_IdScanXInit((base + "/data/").c_str()), 0);
  TQOCR_IdScanXExit();

  // Fourth signature byte 'c' instead of 'b'.
  auto image = MinimalModel().Image();
  image[3] = 'c';
  std::ofstream(base + "/data/mp40.db", std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
  EXPECT_EQ(TQOCR_IdScanXInit((base + "/data/").c_str()), kErrWrongModel);
  EXPECT_EQ(Engine().loadedChinese, 0);

  // The list file missing, then naming a prototype the model does not have.
  MinimalModel().WriteTo(base + "/data/");
  // The model file itself is good again here, so the failure comes from the list file alone, and
  // the state must still say that no model is loaded.
  std::filesystem::remove(base + "/data/mp40.lst");
  EXPECT_EQ(TQOCR_IdScanXInit((base + "/data/").c_str()), kErrModelFile);
  EXPECT_EQ(Engine().loadedChinese, 0);
  auto model = MinimalModel();
  // The minimal model has 30 prototypes, numbered 0 to 29, so 29 is still valid and 30 is the
  // first that is not.
  model.lists[2] = {29, 30, -1};
  model.WriteTo(base + "/data/");
  EXPECT_EQ(TQOCR_IdScanXInit((base + "/data/").c_str()), kErrWrongModel);
  EXPECT_EQ(Engine().loadedChinese, 0);
  EXPECT_EQ(TQOCR_IdScanXInit(nullptr), kErrModelFile);
}

TEST(ModelInit, ListsLoadInOrder) {
  testsupport::TempDir dir;
  const std::string folder = dir.path() + "/";
  auto model = MinimalModel();
  // Only lists 0 and 8 are filled, which shows that each keeps its own number. The closing -1 is
  // stored with the list, so an empty list is a lone -1 and not an empty vector.
  model.lists[0] = {3, 4, -1};
  model.lists[8] = {29, -1};
  model.WriteTo(folder);
  ASSERT_EQ(TQOCR_IdScanXInit(folder.c_str()), 0);
  EXPECT_EQ(Engine().lists[0], (std::vector<int16_t>{3, 4, -1}));
  EXPECT_EQ(Engine().lists[1], (std::vector<int16_t>{-1}));
  EXPECT_EQ(Engine().lists[8], (std::vector<int16_t>{29, -1}));
  TQOCR_IdScanXExit();
  EXPECT_EQ(Engine().loadedChinese, 0);
  TQOCR_IdScanXExit();  // twice is harmless
}

}  // namespace
