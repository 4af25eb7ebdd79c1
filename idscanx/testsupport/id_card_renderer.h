// Rendered photos of Chinese resident identity cards: either side drawn
// from a person's fields through FreeType on a printed card, laid on a
// desk and photographed with skew, turn, uneven light, blur, noise, JPEG.
#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <string>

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
};

// The photo as 24-bit BGR.
cv::Mat RenderIdCard(const IdCardScene& scene);

// UTF-8 to UTF-16 (for comparing with the engine's fields).
std::u16string Utf16(const std::string& s);

}  // namespace idcardtest
