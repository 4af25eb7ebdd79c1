// The class code of a Hangul syllable (its KS X 1001 position) for the rule
// tests, found through iconv.
#pragma once

#include <iconv.h>

namespace sylla32_test {

// -1 when the syllable is not among the 2350.
inline int SyllableClass(char32_t ch) {
  iconv_t cd = iconv_open("EUC-KR", "UTF-32LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) return -1;
  char32_t in = ch;
  unsigned char out[4] = {};
  char* ip = reinterpret_cast<char*>(&in);
  char* op = reinterpret_cast<char*>(out);
  size_t il = 4, ol = 4;
  const size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1) || ol != 2 || out[0] < 0xB0 || out[0] > 0xC8) return -1;
  return (out[0] - 0xB0) * 94 + (out[1] - 0xA1);
}

}  // namespace sylla32_test
