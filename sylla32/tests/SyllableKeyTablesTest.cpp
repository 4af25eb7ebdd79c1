// The key tables against a decomposition of their own: each class's EUC-KR
// code decoded by iconv, split by Unicode's Hangul arithmetic into jamo, and
// the jamo typed on the two-set layout through a jamo-to-keys table.
#include <gtest/gtest.h>
#include <iconv.h>

#include <map>
#include <string>

#include "recog/ClassCodes.h"
#include "recog/SyllableKeyTables.h"

namespace {

using sylla32::kSyllableKeys;

// Checks the syllable key tables against keys worked out independently. A class goes through
// OutputCode and iconv to a Unicode syllable, Keys splits that by arithmetic and joins the keys of
// its jamo, and the resulting string is compared with the table's first three keys and key count.
// One test covers every class, the other looks up a few known syllables.
char32_t DecodeEucKr(int cls) {
  const uint16_t code = sylla32::OutputCode(cls);
  // The low byte goes first because it is the lead byte; 가 must reach iconv as B0 A1.
  char in[2] = {static_cast<char>(code & 0xFF), static_cast<char>(code >> 8)};
  // If the conversion fails this stays 0, which is below the Hangul range and matches no wanted
  // syllable.
  char32_t out = 0;
  iconv_t cd = iconv_open("UTF-32LE", "EUC-KR");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  char* ip = in;
  // iconv writes straight into the char32_t, which suits a little-endian machine; naming the byte
  // order also keeps a byte order mark out of the four bytes.
  char* op = reinterpret_cast<char*>(&out);
  size_t il = 2, ol = 4;
  iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  return out;
}

// Keys of each compatibility jamo (compound ones as their two parts).
const std::map<char32_t, std::string>& JamoKeys() {
  static const std::map<char32_t, std::string> keys = {
      {U'ㄱ', "r"},  {U'ㄲ', "R"},  {U'ㄳ', "rt"}, {U'ㄴ', "s"},  {U'ㄵ', "sw"}, {U'ㄶ', "sg"}, {U'ㄷ', "e"},
      {U'ㄸ', "E"},  {U'ㄹ', "f"},  {U'ㄺ', "fr"}, {U'ㄻ', "fa"}, {U'ㄼ', "fq"}, {U'ㄽ', "ft"}, {U'ㄾ', "fx"},
      {U'ㄿ', "fv"}, {U'ㅀ', "fg"}, {U'ㅁ', "a"},  {U'ㅂ', "q"},  {U'ㅃ', "Q"},  {U'ㅄ', "qt"}, {U'ㅅ', "t"},
      {U'ㅆ', "T"},  {U'ㅇ', "d"},  {U'ㅈ', "w"},  {U'ㅉ', "W"},  {U'ㅊ', "c"},  {U'ㅋ', "z"},  {U'ㅌ', "x"},
      {U'ㅍ', "v"},  {U'ㅎ', "g"},  {U'ㅏ', "k"},  {U'ㅐ', "o"},  {U'ㅑ', "i"},  {U'ㅒ', "O"},  {U'ㅓ', "j"},
      {U'ㅔ', "p"},  {U'ㅕ', "u"},  {U'ㅖ', "P"},  {U'ㅗ', "h"},  {U'ㅘ', "hk"}, {U'ㅙ', "ho"}, {U'ㅚ', "hl"},
      {U'ㅛ', "y"},  {U'ㅜ', "n"},  {U'ㅝ', "nj"}, {U'ㅞ', "np"}, {U'ㅟ', "nl"}, {U'ㅠ', "b"},  {U'ㅡ', "m"},
      {U'ㅢ', "ml"}, {U'ㅣ', "l"}};
  return keys;
}

std::string Keys(char32_t syllable) {
  static const std::u32string initials = U"ㄱㄲㄴㄷㄸㄹㅁㅂㅃㅅㅆㅇㅈㅉㅊㅋㅌㅍㅎ";
  static const std::u32string finals = U"ㄱㄲㄳㄴㄵㄶㄷㄹㄺㄻㄼㄽㄾㄿㅀㅁㅂㅄㅅㅆㅇㅈㅊㅋㅌㅍㅎ";
  // Holds only for U+AC00..U+D7A3; other values would index past the strings. For 값, U+AC12, s is
  // 18, so l = 0, v = 0 and t = 18, and finals[17] is ㅄ: "rkqt".
  const int s = static_cast<int>(syllable) - 0xAC00;
  const int l = s / 588, v = (s % 588) / 28, t = s % 28;
  // The vowels stand in one unbroken run from ㅏ, so an offset is enough; initials and finals are
  // not contiguous and need their strings.
  std::string keys = JamoKeys().at(initials[l]) + JamoKeys().at(static_cast<char32_t>(U'ㅏ' + v));
  if (t > 0) keys += JamoKeys().at(finals[t - 1]);
  return keys;
}

TEST(SyllableKeyTables, EverySyllableMatchesItsDecomposition) {
  int checked = 0;
  for (int cls = 0; cls < sylla32::kSyllableCount; ++cls) {
    const char32_t ch = DecodeEucKr(cls);
    // These must stop the test, since Keys relies on the range.
    ASSERT_GE(ch, 0xAC00u) << cls;
    ASSERT_LE(ch, 0xD7A3u) << cls;
    const std::string keys = Keys(ch);
    ASSERT_EQ(kSyllableKeys.keyCount[cls], keys.size()) << cls;
    EXPECT_EQ(kSyllableKeys.initialKey[cls], keys[0]) << cls;
    // An initial always takes one key, so keys[1] is the first vowel key. The third key may
    // complete a compound vowel, as in 과, or begin the final, as in 값; it is 0 when there are only
    // two.
    EXPECT_EQ(kSyllableKeys.vowelKey[cls], keys[1]) << cls;
    EXPECT_EQ(kSyllableKeys.thirdKey[cls], keys.size() > 2 ? keys[2] : 0) << cls;
    ++checked;
  }
  EXPECT_EQ(checked, 2350);
}

TEST(SyllableKeyTables, GivenExamples) {
  struct Case {
    char32_t ch;
    const char* keys;
  };
  for (const Case& c : {Case{U'가', "rk"}, Case{U'과', "rhk"}, Case{U'값', "rkqt"}, Case{U'괆', "rhkfa"}}) {
    int cls = -1;
    // A linear search that ends at the first match; cls stays -1 if no class decodes to the
    // syllable.
    for (int k = 0; k < sylla32::kSyllableCount && cls < 0; ++k)
      if (DecodeEucKr(k) == c.ch) cls = k;
    ASSERT_GE(cls, 0);
    const std::string want = c.keys;
    EXPECT_EQ(kSyllableKeys.initialKey[cls], want[0]);
    EXPECT_EQ(kSyllableKeys.vowelKey[cls], want[1]);
    EXPECT_EQ(kSyllableKeys.thirdKey[cls], want.size() > 2 ? want[2] : 0);
    EXPECT_EQ(kSyllableKeys.keyCount[cls], want.size());
  }
}

}  // namespace
