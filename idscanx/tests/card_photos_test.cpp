// Rendered card photos, in a face the model was not trained on, through the
// exports with the trained model: each field compared with the drawn one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "card_prepare.h"
#include "card_steps.h"
#include "engine_state.h"
#include "id_card_renderer.h"
#include "idscanx/idscanx.h"
#include "testsupport/EditDistance.h"

using namespace idcardtest;

namespace {

using testsupport::EditDistance;

std::u16string Field(const uint16_t* units, int len) { return std::u16string(units, units + len); }


struct Scene {
  const char* what;
  bool back;
  int variant;
  double skew;
  bool upsideDown, uneven;
  double blur, noise;
  int jpeg;
};

const Scene kScenes[] = {
    {"front upright", false, 2, 0, false, false, 0, 0, 0},
    {"front patterned print", false, 1, 0, false, false, 0, 0, 0},
    {"front skewed 4", false, 2, 4, false, false, 0, 0, 0},
    {"front skewed -3", false, 1, -3, false, false, 0.6, 0, 0},
    {"front upside down", false, 2, 0, true, false, 0, 0, 0},
    {"front unevenly lit, JPEG", false, 2, 2, false, true, 0, 3, 80},
    {"back upright", true, 2, 0, false, false, 0, 0, 0},
    {"back patterned print", true, 1, 0, false, false, 0, 0, 0},
    {"back skewed -5", true, 2, -5, false, false, 0, 0, 0},
    {"back skewed 3", true, 1, 3, false, false, 0.6, 0, 0},
    {"back upside down", true, 2, 0, true, false, 0, 0, 0},
    {"back unevenly lit, JPEG", true, 2, -2, false, true, 0, 3, 80},
};

class CardPhotos : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(TQOCR_IdScanXInit(IDSCANX_MODEL_FOLDER), 0); }
  static void TearDownTestSuite() { TQOCR_IdScanXExit(); }

  static IdCardScene SceneOf(const Scene& s, uint32_t seed) {
    IdCardScene c;
    c.person = InventedPerson(seed);
    c.back = s.back;
    c.variant = s.variant;
    c.skewDegrees = s.skew;
    c.upsideDown = s.upsideDown;
    c.unevenLight = s.uneven;
    c.blurSigma = s.blur;
    c.noiseSigma = s.noise;
    c.jpegQuality = s.jpeg;
    c.seed = seed;
    return c;
  }

  static int Read(const cv::Mat& photo, int* side, IdCardResult* r) {
    return TQOCR_IdScanXBoth(photo.data, photo.cols, photo.rows, 2, 0, 0, photo.cols - 1, photo.rows - 1, side, r);
  }
};

}  // namespace

// Side, orientation, sex and birth date hold on every photo, and each side
// leaves the other's fields empty; the rates of the other fields are
// printed and held at the level the engine reaches.
TEST_F(CardPhotos, FieldsOfRenderedPhotos) {
  uint32_t seed = 101;
  int fronts = 0, backs = 0, number = 0, nation = 0, name = 0, validity = 0;
  int addressWrong = 0, addressUnits = 0, authorityWrong = 0, authorityUnits = 0;
  for (const Scene& s : kScenes) {
    const IdCardScene scene = SceneOf(s, seed++);
    const IdPerson& p = scene.person;
    const cv::Mat photo = RenderIdCard(scene);
    int side = 0;
    IdCardResult r{};
    const int rc = Read(photo, &side, &r);
    const idscanx::EngineState& e = idscanx::Engine();
    SCOPED_TRACE(s.what);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(side, s.back ? 2 : 1);
    EXPECT_EQ(e.orientation, s.upsideDown ? 2 : 1);
    if (!s.back) {
      ++fronts;
      EXPECT_EQ(Field(r.sex, r.sexLen), Utf16(p.sex));
      EXPECT_EQ(Field(r.birthYear, r.birthYearLen), Utf16(p.birthYear));
      EXPECT_EQ(Field(r.birthMonth, r.birthMonthLen), Utf16(p.birthMonth));
      EXPECT_EQ(Field(r.birthDay, r.birthDayLen), Utf16(p.birthDay));
      EXPECT_EQ(r.authorityLen + r.validityLen, 0);
      number += Field(r.number, r.numberLen) == Utf16(p.number);
      nation += Field(r.nation, r.nationLen) == Utf16(p.nation);
      name += EditDistance(Field(r.name, r.nameLen), Utf16(p.name)) <= 1;
      addressWrong += EditDistance(Field(r.address, r.addressLen), Utf16(p.address));
      addressUnits += int(Utf16(p.address).size());
    } else {
      ++backs;
      EXPECT_EQ(r.nameLen + r.sexLen + r.nationLen + r.birthYearLen + r.birthMonthLen + r.birthDayLen +
                    r.addressLen + r.numberLen,
                0);
      validity += Field(r.validity, r.validityLen) == Utf16(p.validity);
      authorityWrong += EditDistance(Field(r.authority, r.authorityLen), Utf16(p.authority));
      authorityUnits += int(Utf16(p.authority).size());
    }
  }
  std::printf("fronts %d: number exact %d, nation exact %d, name within one %d, address %d of %d units wrong\n"
              "backs %d: validity exact %d, authority %d of %d units wrong\n",
              fronts, number, nation, name, addressWrong, addressUnits, backs, validity, authorityWrong,
              authorityUnits);
  EXPECT_EQ(number, fronts);
  EXPECT_GE(nation, fronts - 2);
  EXPECT_EQ(name, fronts);
  EXPECT_LE(addressWrong * 4, addressUnits);
  EXPECT_GE(validity, backs - 2);
  EXPECT_LE(authorityWrong * 3, authorityUnits * 2);
}

// The scale follows the card's own size: a scan cropped to the card, a
// loose scan on a grey lid and a photo on a desk give the line engine the
// card at one size.
TEST_F(CardPhotos, TightLooseAndPhotographedCardsComeOutAtOneSize) {
  for (const bool back : {false, true}) {
    std::vector<double> cardWidths;
    for (const auto capture : {IdCardScene::Capture::TightScan, IdCardScene::Capture::LooseScan,
                               IdCardScene::Capture::Photo}) {
      IdCardScene scene = SceneOf(kScenes[back ? 6 : 0], 7);
      scene.capture = capture;
      scene.imageWidth = capture == IdCardScene::Capture::Photo ? 1600 : 1350;
      scene.cardShare = capture == IdCardScene::Capture::Photo ? 0.75 : 1.0;
      const cv::Mat photo = RenderIdCard(scene);
      idscanx::PreparedCard card;
      ASSERT_EQ(idscanx::PrepareCardImage(photo.data, photo.cols, photo.rows, 0, 0, photo.cols - 1, photo.rows - 1,
                                          card),
                0);
      const double s2 = idscanx::Engine().scale;
      EXPECT_GE(card.width, int(s2 * photo.cols));
      EXPECT_EQ(idscanx::Engine().side, back ? 2 : 1);
      const int cardPixels = capture == IdCardScene::Capture::Photo ? int(photo.cols * 0.75) : int(photo.cols / 1.22);
      cardWidths.push_back(s2 * (capture == IdCardScene::Capture::TightScan ? photo.cols : cardPixels));
    }
    const auto [least, most] = std::minmax_element(cardWidths.begin(), cardWidths.end());
    EXPECT_LT(*most / *least, 1.05) << (back ? "back" : "front");
  }
}

// The skew search on the downscaled photo of a back, -5 to 5 degrees.
TEST_F(CardPhotos, SkewOfBacksWithinOneDegree) {
  for (const double skew : {-5.0, -3.0, 0.0, 2.0, 4.0, 5.0}) {
    Scene s = kScenes[6];
    s.skew = skew;
    const cv::Mat photo = RenderIdCard(SceneOf(s, 31));
    idscanx::GreyImage grey(photo.cols, photo.rows);
    for (size_t i = 0; i < grey.px.size(); ++i)
      grey.px[i] = std::max({photo.data[3 * i], photo.data[3 * i + 1], photo.data[3 * i + 2]});
    idscanx::GreyImage small;
    ASSERT_EQ(idscanx::ResizeGrey(grey, std::sqrt(50000.0 / (double(photo.cols) * photo.rows)), small), 0);
    int angle = 99;
    ASSERT_EQ(idscanx::EstimateSkew(small, angle), 0);
    EXPECT_LE(std::abs(angle + skew), 1.0) << skew;  // text descending to the right is a negative angle
  }
}

// A Latin name fails the name check: the fields are re-anchored on the
// birth line and still read.
TEST_F(CardPhotos, LatinNameReanchorsOnTheBirthLine) {
  IdCardScene scene = SceneOf(kScenes[0], 23);
  scene.person.name = "ZHANG";
  const cv::Mat photo = RenderIdCard(scene);
  int side = 0;
  IdCardResult r{};
  Read(photo, &side, &r);
  EXPECT_EQ(side, 1);
  EXPECT_EQ(Field(r.number, r.numberLen), Utf16(scene.person.number));
  EXPECT_EQ(Field(r.birthYear, r.birthYearLen), Utf16(scene.person.birthYear));
  EXPECT_EQ(Field(r.sex, r.sexLen), Utf16(scene.person.sex));
  const std::u16string address = Utf16(scene.person.address);
  EXPECT_LE(EditDistance(Field(r.address, r.addressLen), address) * 4, address.size());
}

// Every back of the card set is a back, scanned or photographed, whether or
// not its labels are read; a picture without a card decides no side and
// reads nothing.
TEST_F(CardPhotos, BacksAreBacksAndNoCardIsNoSide) {
  int backs = 0;
  for (int person = 0; person < 20; ++person)
    for (const auto capture : {IdCardScene::Capture::TightScan, IdCardScene::Capture::LooseScan,
                               IdCardScene::Capture::Photo}) {
      const cv::Mat image = RenderIdCard(IdSetScene(person, true, capture));
      int side = 0;
      IdCardResult r{};
      Read(image, &side, &r);
      EXPECT_EQ(side, 2) << "person " << person << ", capture " << int(capture);
      backs += side == 2;
    }
  EXPECT_EQ(backs, 60);
  for (const cv::Mat& image : PicturesWithoutACard()) {
    int side = 9;
    IdCardResult r{};
    Read(image, &side, &r);
    EXPECT_EQ(side, 0);
    EXPECT_EQ(r.numberLen + r.sexLen + r.nameLen + r.addressLen + r.validityLen, 0);
  }
}

// Fronts whose name or nation, in a held-out face, starts left of where the
// layout places it keep its first character whole ("吴霞芳" read "霞芳",
// "徐军静" read "余军静", "满" read as nothing).
TEST_F(CardPhotos, NameAndNationKeepTheirFirstCharacter) {
  for (const int person : {1, 3, 15, 18})
    for (const auto capture : {IdCardScene::Capture::TightScan, IdCardScene::Capture::LooseScan}) {
      const IdCardScene scene = IdSetScene(person, false, capture);
      int side = 0;
      IdCardResult r{};
      ASSERT_EQ(Read(RenderIdCard(scene), &side, &r), 0);
      EXPECT_EQ(Field(r.name, r.nameLen), Utf16(scene.person.name))
          << "person " << person << ", capture " << int(capture);
    }
  for (const auto& [person, capture] :
       {std::pair{14, IdCardScene::Capture::TightScan}, std::pair{7, IdCardScene::Capture::Photo}}) {
    const IdCardScene scene = IdSetScene(person, false, capture);
    int side = 0;
    IdCardResult r{};
    ASSERT_EQ(Read(RenderIdCard(scene), &side, &r), 0);
    EXPECT_EQ(Field(r.nation, r.nationLen), Utf16(scene.person.nation)) << "person " << person;
  }
}

// Photographed backs, turned and seen in perspective so that the validity
// line's band reaches past the card's edge onto the dark ground: the
// validity is read, and the authority at least from its bureau on (the
// band had binarised blank and both came out empty or wrong throughout).
TEST_F(CardPhotos, BackPhotoWhoseBandsCrossTheCardEdgeReadsItsFields) {
  for (const int person : {9, 10}) {
    const IdCardScene scene = IdSetScene(person, true, IdCardScene::Capture::Photo);
    int side = 0;
    IdCardResult r{};
    ASSERT_EQ(Read(RenderIdCard(scene), &side, &r), 0);
    EXPECT_EQ(side, 2);
    const std::u16string authority = Field(r.authority, r.authorityLen), want = Utf16(scene.person.authority);
    const std::u16string bureau = want.substr(want.find(u"公安局"));
    EXPECT_TRUE(authority.size() >= bureau.size() && authority.ends_with(bureau)) << "person " << person;
    EXPECT_EQ(Field(r.validity, r.validityLen), Utf16(scene.person.validity)) << "person " << person;
  }
}

// A front whose sex and number cannot be read leaves them empty, read as
// a front, and decides no side of its own: nothing is made up in their
// place.
TEST_F(CardPhotos, UnreadSexAndNumberStayEmpty) {
  IdCardScene scene = IdSetScene(4, false, IdCardScene::Capture::TightScan);
  cv::Mat image = RenderIdCard(scene);
  const double unit = image.cols / 856.0;
  for (const cv::Rect units : {cv::Rect(160, 140, 90, 65), cv::Rect(290, 425, 430, 55)}) {
    const cv::Rect r(int(units.x * unit), int(units.y * unit), int(units.width * unit), int(units.height * unit));
    cv::GaussianBlur(image(r), image(r), cv::Size(0, 0), 12 * unit);
  }
  std::vector<unsigned char> grey(size_t(image.cols) * size_t(image.rows));
  for (size_t i = 0; i < grey.size(); ++i)
    grey[i] = std::max({image.data[3 * i], image.data[3 * i + 1], image.data[3 * i + 2]});
  IdCardResult front{};
  ASSERT_EQ(TQOCR_IdScanX(grey.data(), image.cols, image.rows, 1, 0, 0, image.cols - 1, image.rows - 1, &front), 0);
  EXPECT_EQ(Field(front.sex, front.sexLen), u"");
  EXPECT_EQ(front.numberLen, 0);
  int side = 9;
  IdCardResult r{};
  Read(image, &side, &r);
  EXPECT_EQ(side, 0);
  EXPECT_EQ(r.sexLen + r.numberLen, 0);
}

TEST_F(CardPhotos, NumberFromAnUprightGreyRendering) {
  const IdCardScene scene = SceneOf(kScenes[0], 11);
  const cv::Mat photo = RenderIdCard(scene);
  std::vector<unsigned char> grey(size_t(photo.cols) * size_t(photo.rows));
  for (size_t i = 0; i < grey.size(); ++i)
    grey[i] = std::max({photo.data[3 * i], photo.data[3 * i + 1], photo.data[3 * i + 2]});
  unsigned short number[25] = {};
  short len = 0;
  ASSERT_EQ(TQOCR_IDNumberRcg(grey.data(), photo.cols, photo.rows, 1, 0, 0, photo.cols - 1, photo.rows - 1,
                              number, &len),
            0);
  EXPECT_EQ(Field(number, len), Utf16(scene.person.number));
}

TEST_F(CardPhotos, OneCardUnderAsanLeavesNothingAllocated) {
  const cv::Mat photo = RenderIdCard(SceneOf(kScenes[2], 3));
  int side = 0;
  IdCardResult r{};
  EXPECT_EQ(Read(photo, &side, &r), 0);
  EXPECT_EQ(side, 1);
  EXPECT_EQ(r.numberLen, 18);
}
