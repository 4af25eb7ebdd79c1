// Rendered photos of Chinese resident identity cards: either side drawn
// from a person's fields through FreeType on a printed card, laid on a
// desk and photographed with skew, turn, uneven light, blur, noise, JPEG.
#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

namespace idcardtest {

// The printed texts of one card, UTF-8; `validity` as printed
// ("2015.03.01-2025.03.01" or "2015.03.01-长期").
struct IdPerson {
  std::string name, sex, nation, birthYear, birthMonth, birthDay, address, number;
  std::string authority, validity;
};

// An invented person: a number whose sequence digit fits the sex and whose
// check character holds, a validity of 5, 10 or 20 years or 长期.
IdPerson InventedPerson(uint32_t seed);

inline const char* kMicroHei = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
inline const char* kSerifBold = "/usr/share/fonts/opentype/noto/NotoSerifCJK-Bold.ttc";
inline const char* kOcrB = "/usr/share/fonts/opentype/ocr-b/OCRB.otf";

struct IdCardScene {
  IdPerson person;
  bool back = false;
  int variant = 2;  // 2 a pale smooth print, 1 a strong patterned one
  std::string font = kMicroHei;  // the fields' face
  int imageWidth = 1600;
  int imageHeight = 1200;
  double cardShare = 0.85;  // card width as a share of the image width
  double skewDegrees = 0;   // positive: text descends to the right
  bool upsideDown = false;
  bool unevenLight = false;
  double blurSigma = 0;
  double noiseSigma = 0;
  int jpegQuality = 0;  // 0: no JPEG round trip
  uint32_t seed = 1;
  // A scan cropped to the card (the picture is the card, imageWidth wide),
  // or a loose scan on a grey lid half as large again as the card.
  enum class Capture { Photo, TightScan, LooseScan } capture = Capture::Photo;
  int lid = 205;               // the loose scan's lid
  double pitchDegrees = 0;     // the camera's pitch (photos)
};

// The photo as 24-bit BGR.
cv::Mat RenderIdCard(const IdCardScene& scene);

// The held-out Chinese faces the card set's fields are drawn in.
const std::vector<std::string>& HeldOutIdFaces();

// The card set: invented people (0, 1, ...), each card's front and back
// as a tight scan, a loose scan and a hand-held photo (roll 0 to 10
// degrees, pitch up to 8, blur, noise, uneven light, JPEG) in the held-out
// faces. The photos' roll comes from the person unless `roll` is given.
IdCardScene IdSetScene(int person, bool back, IdCardScene::Capture capture, double roll = -1);

// Pictures that show no card: colour noise of three seeds (856 x 540) and a
// blank page.
std::vector<cv::Mat> PicturesWithoutACard();

// UTF-8 to UTF-16 (for comparing with the engine's fields).
std::u16string Utf16(const std::string& s);

}  // namespace idcardtest
