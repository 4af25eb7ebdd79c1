// The class order of glyphj's model: 0..6354 the JIS X 0208 kanji in JIS
// order; 6355..6692 hiragana, katakana, full-width digits and letters and
// the marks of JIS rows 1 and 2, so that the searches' fixed lists name
// glyphs of their kind; 6693..6775 the forms of vertical writing.
#pragma once

#include <string>
#include <vector>

namespace glyphj_model {

struct JapaneseClass {
  char32_t render = 0;  // the character drawn
  bool rotate = false;  // drawn a quarter turn clockwise
  char32_t table = 0;   // the character the class stands for in the table
};

// All 6776 classes; throws when the system's EUC-JP converter does not give
// the 6355 kanji.
const std::vector<JapaneseClass>& JapaneseClasses();

}  // namespace glyphj_model
