// Class indices of the line engine and the class code table (the UTF-16
// unit of each class 0..9785). Classes below 9578 are hanzi: 0..3754 GB 2312
// level 1, 3755..6762 level 2, then further GBK hanzi.
#pragma once

#include <cstdint>

namespace idscanx {

inline constexpr int kLevelTwoFirst = 3755;
inline constexpr int kLevelTwoLast = 6762;
inline constexpr int kFirstSymbol = 9578;

// No class (ends a candidate list), and the candidates a glyph gets.
inline constexpr uint16_t kNoClass = 0xFFFF;
inline constexpr int kMaxCandidates = 10;

inline constexpr uint16_t kDoubleQuote = 9579;
inline constexpr uint16_t kApostrophe = 9584;
inline constexpr uint16_t kPlus = 9588;
inline constexpr uint16_t kFullComma = 9589;
inline constexpr uint16_t kFullStop = 9591;  // full-width full stop
inline constexpr uint16_t kFirstDigit = 9593;
inline constexpr uint16_t kFullColon = 9603;
inline constexpr uint16_t kEquals = 9606;
inline constexpr uint16_t kFirstUpper = 9610;
inline constexpr uint16_t kFirstLower = 9642;
inline constexpr uint16_t kBraceClose = 9670;
inline constexpr uint16_t kDiaeresis = 9672;
inline constexpr uint16_t kEllipsis = 9673;
inline constexpr uint16_t kRightDoubleQuote = 9675;
inline constexpr uint16_t kCornerOpen = 9678;
inline constexpr uint16_t kCornerClose = 9679;
inline constexpr uint16_t kIdeoFullStop = 9720;
inline constexpr uint16_t kLeftSingleQuote = 9721;
inline constexpr uint16_t kRightSingleQuote = 9722;
inline constexpr uint16_t kFullComma2 = 9727;
inline constexpr uint16_t kLenticularClose = 9733;
inline constexpr uint16_t kNotEqual = 9742;
inline constexpr uint16_t kInfinity = 9745;
inline constexpr uint16_t kDash = 9764;
inline constexpr uint16_t kComma = 9765;
inline constexpr uint16_t kDot = 9766;

inline constexpr uint16_t kHanziDe = 505;     // 的
inline constexpr uint16_t kHanziKou = 1467;   // 口
inline constexpr uint16_t kHanziMen = 1822;   // 门
inline constexpr uint16_t kHanziRi = 2308;    // 日
inline constexpr uint16_t kHanziTen = 2457;   // 十
inline constexpr uint16_t kHanziOne = 3222;   // 一
inline constexpr uint16_t kHanziYue = 3410;   // 曰
inline constexpr uint16_t kHanziZi = 3716;    // 子
inline constexpr uint16_t kHanziFu = 7655;    // 巿, drawn as 市 in most faces
inline constexpr uint16_t kHanziShi = 2491;   // 市
inline constexpr uint16_t kDeLookalike1 = 8567;
inline constexpr uint16_t kDeLookalike2 = 9540;

// The class of a digit or Latin letter ('0'..'9', 'A'..'Z', 'a'..'z').
constexpr uint16_t ClassOf(char c) {
  return c >= '0' && c <= '9'   ? uint16_t(kFirstDigit + (c - '0'))
         : c >= 'A' && c <= 'Z' ? uint16_t(kFirstUpper + (c - 'A'))
         : c >= 'a' && c <= 'z' ? uint16_t(kFirstLower + (c - 'a'))
                                : uint16_t(0xFFFF);
}

// The table itself: 9786 entries.
const char16_t* ClassCodeTable();
// The UTF-16 unit of an output code: a class code through the table ("~"
// past it), a literal code 0x8000 + b as b, with four symbols remapped.
char16_t Utf16OfCode(uint16_t code);
// The model's character code of a class: the ASCII value of an ASCII
// class, else its GBK code with the lead byte high; 0 outside the table.
uint16_t CharacterCodeOfClass(int cls);
// The class of a UTF-16 unit, or -1 (the first class when two share it).
int ClassOfUnit(char16_t unit);

}  // namespace idscanx
