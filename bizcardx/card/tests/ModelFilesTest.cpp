// The engine's start on model files that are no readable regular file.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "linerec/chinese/ModelSections.h"
#include "seam/EngineState.h"
#include "seam/ModelFile.h"
#include "testsupport/BadFiles.h"

namespace {

using cardtest::EngineTest;
using testsupport::BadFile;

// Puts a bad file in place of one model file at a time and checks the code that initialisation
// returns. Only the card model tells a missing file from other bad kinds; the cluster file, the
// Latin model and the word list give kCardNoMemory for every kind. ModelBlock must be null after
// each refusal, so a failed start leaves no half-loaded model behind.
TEST_F(EngineTest, InitialisationRefusesModelFilesThatAreNoRegularFile) {
  const std::string folder = ModelFolder();
  for (BadFile kind : testsupport::BadFileKinds()) {
    {
      testsupport::BadFileInPlace bad(folder + kCardModelFileName, kind);
      EXPECT_EQ(Card50_Initialize(folder.c_str(), nullptr, nullptr, nullptr, nullptr),
                kind == BadFile::kMissing ? kCardModelMissing : kCardBadArgument)
          << kCardModelFileName << " " << testsupport::BadFileName(kind);
      EXPECT_EQ(ModelBlock, nullptr);
    }
    {
      testsupport::BadFileInPlace bad(folder + kClusterFileName, kind);
      EXPECT_EQ(Card50_Initialize(folder.c_str(), nullptr, nullptr, nullptr, nullptr), kCardNoMemory)
          << kClusterFileName << " " << testsupport::BadFileName(kind);
      EXPECT_EQ(ModelBlock, nullptr);
    }
    // The Latin model and the English word list.
    for (const char* name : {"tqwestrec.db", "ENWList.db"}) {
      testsupport::BadFileInPlace bad(folder + name, kind);
      EXPECT_EQ(Card50_Initialize(folder.c_str(), nullptr, nullptr, nullptr, nullptr), kCardNoMemory)
          << name << " " << testsupport::BadFileName(kind);
      EXPECT_EQ(ModelBlock, nullptr);
    }
  }
  // With the last replacement out of scope the same folder must load again, which shows that the
  // earlier failures left nothing that blocks a new start.
  EXPECT_EQ(Card50_Initialize(folder.c_str(), nullptr, nullptr, nullptr, nullptr), 0);
}

}  // namespace
