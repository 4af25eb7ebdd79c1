/*
 * Translates class codes into EUC-KR bytes and from there into Unicode. KoreanClassEucKr finds the
 * range a code falls in and computes or looks up its bytes; KoreanClassChars runs all codes
 * through it and DecodeEucKr once and keeps the table for the rest of the program.
 */
#include "KoreanClasses.h"

#include <iconv.h>

#include <stdexcept>

#include "win/strings.h"

namespace glyphk_model {
namespace {

// The EUC-KR outputs of the symbol classes 7300..7427, in class order.
constexpr unsigned short kSymbolOutputs[128] = {
    0xA1A2, 0xA1A3, 0xA3AC, 0xA3AE, 0xA4FD, 0xA3BA, 0xA3BB, 0xA3BF, 0xA3A1, 0xA1A7, 0xA1C6, 0xA1C7,
    0xA3E0, 0xA3A2, 0xA3DE, 0xA3FE, 0xA3DF, 0xA3E0, 0xA3E0, 0xABD8, 0xABD9, 0xA1C8, 0xA2DE, 0xA2DE,
    0xA2DE, 0xA5CF, 0xA3AD, 0xA3AD, 0xA3AD, 0xA3AF, 0xA1AC, 0xA1AD, 0xA1AB, 0xA3FC, 0xA1A6, 0xA1A5,
    0xA1AE, 0xA1AF, 0xA1B0, 0xA1B1, 0xA3A8, 0xA3A9, 0xA1B2, 0xA1B3, 0xA3DB, 0xA3DD, 0xA3FB, 0xA3FD,
    0xA1B4, 0xA1B5, 0xA1B6, 0xA1B7, 0xA1B8, 0xA1B9, 0xA1BA, 0xA1BB, 0xA1BC, 0xA1BD, 0xA3AB, 0xA3AD,
    0xA1BE, 0xA1BF, 0xA1C0, 0xA3BD, 0xA1C1, 0xA3BC, 0xA3BE, 0xA1C2, 0xA1C3, 0xA1C4, 0xA1C5, 0xA1CE,
    0xA1CF, 0xA1C6, 0xA1C7, 0xA1C8, 0xA1C9, 0xA1CD, 0xA3A4, 0xA1CB, 0xA1CC, 0xA3A5, 0xA3A3, 0xA3A6,
    0xA3AA, 0xA3C0, 0xA1D7, 0xA1D9, 0xA1DA, 0xA1DB, 0xA1DC, 0xA1DD, 0xA1DE, 0xA1DF, 0xA1E0, 0xA1E1,
    0xA1E2, 0xA1E3, 0xA1E4, 0xA1E5, 0xA1D8, 0xA1CD, 0xA1E6, 0xA1E7, 0xA1E8, 0xA1E9, 0xA1EB, 0xA3AD,
    0xA1AD, 0xA1A6, 0xA3A8, 0xA3A9, 0xA1B2, 0xA1B3, 0xA3DB, 0xA3DD, 0xA3FB, 0xA3FD, 0xA1B4, 0xA1B5,
    0xA1B6, 0xA1B7, 0xA1B8, 0xA1B9, 0xA1BA, 0xA1BB, 0xA1BC, 0xA1BD,
};

// Expects one or two bytes. A single byte is ASCII and already its own code point; a pair goes
// through iconv, and 0 comes back when it has no mapping.
char32_t DecodeEucKr(const std::string& bytes) {
  if (bytes.size() == 1) return static_cast<unsigned char>(bytes[0]);
  // Naming the byte order keeps iconv from writing a byte order mark ahead of the character.
  iconv_t cd = iconv_open("UTF-32LE", "EUC-KR");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no EUC-KR converter");
  char in[2] = {bytes[0], bytes[1]};
  unsigned char out[8] = {};
  char* ip = in;
  char* op = reinterpret_cast<char*>(out);
  size_t il = 2, ol = sizeof out;
  const size_t rc = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  // Four of the eight output bytes left over means exactly one code point was written.
  if (rc == static_cast<size_t>(-1) || ol != 4) return 0;
  return static_cast<char32_t>(out[0] | (out[1] << 8) | (out[2] << 16) | (out[3] << 24));
}

std::string Pair(int lead, int trail) {
  return std::string{static_cast<char>(lead), static_cast<char>(trail)};
}

}  // namespace

// The tests run in ascending order, so each needs only its upper bound. A code outside the class
// range gives an empty string.
std::string KoreanClassEucKr(int code) {
  if (code < 0 || code >= kKoreanClassCount) return {};
  // Each lead byte covers 94 trail bytes from 0xA1 to 0xFE: code 95 gives 0xB1 0xA2, and the last
  // syllable, 2349, gives 0xC8 0xFE.
  if (code < kHanjaFirst) return Pair(0xB0 + code / 94, 0xA1 + code % 94);
  if (code < kDigitFirst) {
    const int i = code - kHanjaFirst;
    // The same layout from lead byte 0xCA: code 2350 gives 0xCA 0xA1 and 7237 gives 0xFD 0xFE.
    return Pair(0xCA + i / 94, 0xA1 + i % 94);
  }
  if (code < 7248) return std::string(1, static_cast<char>('0' + code - 7238));
  if (code < 7274) return std::string(1, static_cast<char>('A' + code - 7248));
  if (code < kSymbolFirst) return std::string(1, static_cast<char>('a' + code - 7274));
  if (code < kJamoFirst) {
    const unsigned short v = kSymbolOutputs[code - kSymbolFirst];
    return Pair(v >> 8, v & 0xFF);
  }
  // The 51 codes fit one row, from 0xA4 0xA1 for 7428 to 0xA4 0xD3 for 7478.
  return Pair(0xA4, 0xA1 + code - kJamoFirst);
}

const std::vector<char32_t>& KoreanClassChars() {
  static const std::vector<char32_t> chars = [] {
    std::vector<char32_t> v(kKoreanClassCount);
    for (int c = 0; c < kKoreanClassCount; ++c) v[c] = DecodeEucKr(KoreanClassEucKr(c));
    return v;
  }();
  return chars;
}

std::string Utf8(char32_t c) {
  std::string s;
  win::AppendUtf8(s, c);
  return s;
}

}  // namespace glyphk_model
