/*
 * Supplies the Latin commands with loaded dictionaries, images packed to one bit per pixel with
 * ink as 1, and codes as printable text.
 */
#include "LatinProbeSupport.h"

#include <cstdio>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "seam/ModelFile.h"
#include "seam/RecognitionSeam.h"
#include "win/strings.h"

bool LoadLatinFolder(const char* folder, int language) {
  LatinLangDesc request{};
  if (!Card_BuildLatinLangDesc(language, folder, &request)) {
    std::fprintf(stderr, "folder too long\n");
    return false;
  }
  const int32_t rc = Card_LoadLatinDictionaries(folder, request);
  if (rc != 0) std::fprintf(stderr, "Card_LoadLatinDictionaries: %d\n", rc);
  return rc == 0;
}

bool ReadBits(const char* path, cv::Mat& img, std::vector<uint8_t>& bits) {
  img = cv::imread(path, cv::IMREAD_GRAYSCALE);
  if (img.empty()) {
    std::fprintf(stderr, "cannot read %s\n", path);
    return false;
  }
  // Otsu's method picks the threshold from the image itself, and the inversion makes dark ink 255,
  // so nonzero means ink from here on.
  cv::threshold(img, img, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
  const int stride = (img.cols + 7) / 8;
  bits.assign(static_cast<size_t>(stride * img.rows), 0);
  // The leftmost pixel is the top bit of its byte: x = 10 sets 0x20 in the row's second byte.
  for (int y = 0; y < img.rows; ++y)
    for (int x = 0; x < img.cols; ++x)
      if (img.at<uint8_t>(y, x) != 0) bits[static_cast<size_t>(y * stride + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
  return true;
}

std::string Utf8(uint16_t code) {
  static const uint16_t k80[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                   0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013,
                                   0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
  uint32_t u = code;
  if (code < 0x20 || code > 0xFF) u = '?';
  // Code 0x80 takes the first entry, U+20AC; a zero entry marks an unassigned code.
  if (code >= 0x80 && code < 0xA0) u = k80[code - 0x80] != 0 ? k80[code - 0x80] : '?';
  std::string s;
  win::AppendUtf8(s, u);
  return s;
}
