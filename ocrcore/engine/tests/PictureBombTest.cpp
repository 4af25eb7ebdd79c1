// A small card JPEG whose frame header claims 30,000 x 20,000 pixels, through
// the card calls and a Korean page recognition with the linked engines: the
// picture is refused as unreadable before anything is allocated for it,
// and a batch goes on with its other files. Each call is measured in a
// process of its own, after the same call on a good picture: the refused
// picture adds less than 100 MB to the peak resident size.
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "engine/ProcessState.h"
#include "ocrcore/ocrcore.h"
#include "testsupport/CardRenderer.h"
#include "testsupport/ChildTest.h"
#include "testsupport/PictureBombs.h"
#include "testsupport/TempDir.h"
#include "id_card_renderer.h"

namespace {

constexpr long kMaxGrowthKiB = 100 * 1024;

// A business card, 900 x 540.
cv::Mat BusinessCard() {
  cardtest::CardScene scene;
  scene.imageWidth = 900;
  scene.imageHeight = 540;
  return cardtest::RenderCard(scene);
}

// An ID card's front as a tight scan: the ID call reads a row from it (a
// picture without an ID card is left out of the table as unreadable).
cv::Mat IdCardFront() {
  return idcardtest::RenderIdCard(idcardtest::IdSetScene(0, false, idcardtest::IdCardScene::Capture::TightScan));
}

class PictureBombChild : public testing::Test {
 protected:
  // `good.jpg` from the picture, `bomb.jpg` the same bytes claiming a giant.
  void WritePictures(const cv::Mat& picture) {
    std::vector<uchar> jpeg;
    ASSERT_TRUE(cv::imencode(".jpg", picture, jpeg));
    good_ = dir_ / "good.jpg";
    bomb_ = dir_ / "bomb.jpg";
    const std::string bytes(jpeg.begin(), jpeg.end());
    testsupport::WriteFile(good_, bytes);
    const std::string bomb = testsupport::JpegClaiming(bytes, 30000, 20000);
    ASSERT_FALSE(bomb.empty());
    testsupport::WriteFile(bomb_, bomb);
  }
  void TearDown() override { TQOCRTerm70(); }

  int Init(int output, int recognition) {
    std::string folder = VELLOX_PROGRAM_DIR;
    return TQOCRInit70(folder.data(), static_cast<unsigned>(output), recognition, 2);
  }
  using CardCall = int (*)(int, char**, char*);
  int Cards(CardCall call, std::vector<std::string> files) {
    std::vector<char*> list;
    for (auto& f : files) list.push_back(f.data());
    std::string out = dir_ / "cards.txt";
    return call(static_cast<int>(list.size()), list.data(), out.data());
  }
  // The card call on the good picture, then on the bomb and the good one.
  void ExpectCardCallRefusesTheBomb(CardCall call, const cv::Mat& picture) {
    ASSERT_NO_FATAL_FAILURE(WritePictures(picture));
    ASSERT_EQ(Init(0, 0), kOcrOk);
    ASSERT_EQ(Cards(call, {good_}), kOcrOk);
    const long before = testsupport::PeakResidentKiB();
    EXPECT_EQ(Cards(call, {bomb_, good_}), kOcrOk);
    EXPECT_LT(testsupport::PeakResidentKiB() - before, kMaxGrowthKiB);
  }

  testsupport::TempDir dir_;
  std::string good_, bomb_;
};

TEST_F(PictureBombChild, DISABLED_NameCards) { ExpectCardCallRefusesTheBomb(TQOCRMultiNameCard70, BusinessCard()); }

TEST_F(PictureBombChild, DISABLED_IdCards) { ExpectCardCallRefusesTheBomb(TQOCRMultiIDCard70, IdCardFront()); }

TEST_F(PictureBombChild, DISABLED_KoreanPage) {
  ASSERT_NO_FATAL_FAILURE(WritePictures(BusinessCard()));
  ASSERT_EQ(Init(5, 4), kOcrOk);
  std::string out = dir_ / "out.txt";
  TQOCRRecognizeFile70(good_.data(), out.data(), 0, 1);
  const long before = testsupport::PeakResidentKiB();
  EXPECT_EQ(TQOCRRecognizeFile70(bomb_.data(), out.data(), 0, 1), kOcrInputUnreadable);
  EXPECT_LT(testsupport::PeakResidentKiB() - before, kMaxGrowthKiB);
}

TEST(PictureBombs, EveryCallRefusesAClaimedGiantWithoutItsMemory) {
  for (const char* child : {"NameCards", "IdCards", "KoreanPage"}) {
    const testsupport::ChildRun run = testsupport::RunTestInChild(std::string("PictureBombChild.DISABLED_") + child);
    EXPECT_TRUE(run.Passed()) << child << "\n" << run.output;
  }
}

}  // namespace
