// The Korean class code space the line recogniser reads glyphk's codes in:
// 0..2349 Hangul syllables, 2350..7237 hanja (both KS X 1001 order), digits,
// letters, 128 symbol classes and the 51 compatibility jamo.
#pragma once

#include <string>
#include <vector>

namespace glyphk_model {

inline constexpr int kKoreanClassCount = 7479;
inline constexpr int kHanjaFirst = 2350;
inline constexpr int kDigitFirst = 7238;
inline constexpr int kSymbolFirst = 7300;
inline constexpr int kJamoFirst = 7428;

// The output character of every class (Unicode), by class code.
const std::vector<char32_t>& KoreanClassChars();
// The EUC-KR output of a class: two bytes lead first, or one ASCII byte.
std::string KoreanClassEucKr(int code);
std::string Utf8(char32_t c);

}  // namespace glyphk_model
