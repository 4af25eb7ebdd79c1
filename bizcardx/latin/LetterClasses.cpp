/*
 * Fills the lookup tables that classify a character code by height, zone, case and shape, and
 * judges whether two codes look alike. Setup writes a default into all 256 entries of each table
 * before it overlays the listed codes, so running it again gives the same result. The tables are
 * shared globals, while the family entries that the word passes repoint live in the run context.
 * Latin_SameShape reads that copy, so its answer depends on whether the own or the alias setting
 * was applied last.
 */
#include "LetterClasses.h"

#include <cstring>
#include <initializer_list>

uint8_t Latin_HeightClass[256];
uint8_t Latin_ZoneMask[256];
uint8_t Latin_CaseEvidence[256];
uint8_t Latin_SameShapeCase[256];
uint8_t Latin_CapitalOfSmall[256];
uint8_t Latin_SmallOfCapital[256];
uint8_t Latin_HasMark[256];
uint8_t Latin_XHeightBody[256];
uint8_t Latin_TallNoDescender[256];
uint8_t Latin_Descender[256];
uint8_t Latin_FullHeight[256];
uint8_t Latin_PunctPosition[256];
uint8_t Latin_Punctuation[256];
uint8_t Latin_ShapeFamily[256];

namespace {

// Windows-1252 code strings (escapes, the source stays ASCII).
constexpr const char* kAccented =
    "\xC0\xC1\xC2\xC3\xC4\xC5\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF\xD1\xD2\xD3\xD4\xD5\xD6"
    "\xD9\xDA\xDB\xDC\xDF\xE0\xE1\xE2\xE3\xE4\xE5\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF\xF1"
    "\xF2\xF3\xF4\xF5\xF6\xF9\xFA\xFB\xFC";
constexpr const char* kSmallAccentedBody = "\xE0\xE1\xE2\xE3\xE4\xE5\xE8\xE9\xEA\xEB\xF1";
constexpr const char* kCapitalAccentedTall = "\xC0\xC1\xC2\xC3\xC4\xC5\xC8\xC9\xCA\xCB\xD1";
// Ì Í Î Ï Ò Ó Ô Õ Ö Ù Ú Û Ü: capital and small forms differ in size only.
constexpr const char* kCapitalRoundAccented = "\xCC\xCD\xCE\xCF\xD2\xD3\xD4\xD5\xD6\xD9\xDA\xDB\xDC";

// Plain char may be signed, so a code such as 0xC0 must pass through here before it indexes a
// table.
inline uint8_t U(char c) { return static_cast<uint8_t>(c); }

// The string ends at its zero byte, so code 0 can't be listed here and needs a loop or a direct
// assignment.
void Set(uint8_t* table, const char* codes, uint8_t value) {
  for (const char* p = codes; *p != 0; ++p) table[U(*p)] = value;
}
void Or(uint8_t* table, const char* codes, uint8_t bits) {
  for (const char* p = codes; *p != 0; ++p) table[U(*p)] |= bits;
}
void SetRange(uint8_t* table, int first, int last, uint8_t value) {
  for (int c = first; c <= last; ++c) table[c] = value;
}
// Codes 20 to 25 and 31 are left out. Latin_SameShape tests the same two ranges in its composite
// lambda, so the two must change together.
template <typename F>
void ForComposites(F f) {
  for (int c = 0; c <= 19; ++c) f(c);
  for (int c = 26; c <= 30; ++c) f(c);
}
void Family(const char* members, char representative) { Set(Latin_ShapeFamily, members, U(representative)); }

}  // namespace

void Latin_SetupLetterClasses() {
  // 1. Defaults.
  std::memset(Latin_CaseEvidence, 64, 256);
  // Bit 2 is the start value and the later steps only OR bits in, so no code loses it: 'b' ends as
  // 3, 'g' as 6 and 'j' as 7.
  std::memset(Latin_ZoneMask, 2, 256);
  for (uint8_t* t : {Latin_HeightClass, Latin_SameShapeCase, Latin_CapitalOfSmall, Latin_SmallOfCapital,
                     Latin_HasMark, Latin_XHeightBody, Latin_TallNoDescender, Latin_Descender,
                     Latin_FullHeight, Latin_PunctPosition, Latin_Punctuation})
    std::memset(t, 0, 256);
  // A code that no later step lists stays its own family.
  for (int c = 0; c < 256; ++c) Latin_ShapeFamily[c] = static_cast<uint8_t>(c);

  // 2. The composite classes.
  ForComposites([](int c) {
    Latin_ZoneMask[c] |= 1;
    Latin_HasMark[c] = 1;
    Latin_XHeightBody[c] = 1;
    Latin_HeightClass[c] = 2;
  });

  // 3. Zones.
  Or(Latin_ZoneMask, "/\\", 1);
  for (int c = 20; c <= 24; ++c) Latin_ZoneMask[c] |= 1;
  // 5 is the upper zone and the below-baseline zone together; with the default 2 a bracket covers
  // all three.
  Or(Latin_ZoneMask, "()[]{}", 5);
  for (int c = 'A'; c <= 'Z'; ++c) Latin_ZoneMask[c] |= 1;
  for (int c = '0'; c <= '9'; ++c) Latin_ZoneMask[c] |= 1;
  Or(Latin_ZoneMask, "bdfhk!?ltij><", 1);
  Or(Latin_ZoneMask, kAccented, 1);
  Or(Latin_ZoneMask, "gjpqyJ", 4);

  // 4. The remaining tables, entry by entry.
  Set(Latin_HeightClass, "68ABDEFGHKLMNRTbdfhk", 1);
  Set(Latin_HeightClass, kCapitalAccentedTall, 1);
  Set(Latin_HeightClass, "aemnr", 2);
  Set(Latin_HeightClass, kSmallAccentedBody, 2);
  Set(Latin_HeightClass, "012CIOQUVWXZcluovwxz", 3);
  Set(Latin_HeightClass, kCapitalRoundAccented, 3);
  Set(Latin_HeightClass, "\xEC\xED\xEE\xEF\xF2\xF3\xF4\xF5\xF6\xF9\xFA\xFB\xFC", 3);
  Set(Latin_HeightClass, "3479PYgpqy\xDD\xFD\xFF", 5);
  Set(Latin_HeightClass, "ij", 6);
  Set(Latin_HeightClass, "5Ss", 7);
  Latin_HeightClass[U('J')] = 21;
  Latin_HeightClass[U('t')] = 32;

  Set(Latin_CaseEvidence, "abdefghijrt", 16);
  Set(Latin_CaseEvidence, "ABEFGHJKLMNPQRT", 32);

  Set(Latin_SameShapeCase, "0COSUVWXZcosuvwxyz", 1);

  // ASCII capitals lie 32 below their small forms: 'c' is 99 and gives 67, 'C'.
  for (const char* p = "cosuvwxz"; *p != 0; ++p) Latin_CapitalOfSmall[U(*p)] = static_cast<uint8_t>(*p - 32);
  for (const char* p = kCapitalRoundAccented; *p != 0; ++p) {
    // The accented letters keep the same distance of 32. The highest one, 0xDC, gives 0xFC, so the
    // sum stays inside the table.
    Latin_CapitalOfSmall[U(*p) + 32] = U(*p);
    Latin_SmallOfCapital[U(*p)] = static_cast<uint8_t>(U(*p) + 32);
  }
  // Several look-alikes lead to one small letter, so this table is not the inverse of
  // Latin_CapitalOfSmall: '0' gives 'o', but 'o' gives 'O'.
  Set(Latin_SmallOfCapital, "(C[", U('c'));
  Set(Latin_SmallOfCapital, "1Il", U('i'));
  Set(Latin_SmallOfCapital, "0DOQ", U('o'));
  Set(Latin_SmallOfCapital, "$5S", U('s'));
  for (const char* p = "UVWXZ"; *p != 0; ++p) Latin_SmallOfCapital[U(*p)] = static_cast<uint8_t>(*p + 32);

  Set(Latin_HasMark, "ij", 1);
  SetRange(Latin_HasMark, 0xC0, 0xC5, 1);
  SetRange(Latin_HasMark, 0xC8, 0xCF, 1);
  Latin_HasMark[0xD1] = 1;
  SetRange(Latin_HasMark, 0xD2, 0xD6, 1);
  SetRange(Latin_HasMark, 0xD9, 0xDD, 1);
  SetRange(Latin_HasMark, 0xE0, 0xE5, 1);
  SetRange(Latin_HasMark, 0xE8, 0xEF, 1);
  Latin_HasMark[0xF1] = 1;
  SetRange(Latin_HasMark, 0xF2, 0xF6, 1);
  SetRange(Latin_HasMark, 0xF9, 0xFD, 1);
  Latin_HasMark[0xFF] = 1;

  Set(Latin_XHeightBody, "aemnr", 1);
  Set(Latin_XHeightBody, kSmallAccentedBody, 1);

  Set(Latin_TallNoDescender, "123456789ABDEFGHIKLMNRTYbdhkl", 1);
  Set(Latin_TallNoDescender, kCapitalAccentedTall, 1);
  Latin_TallNoDescender[0xDD] = 1;

  Set(Latin_Descender, "gqy\xFD\xFF", 1);
  Set(Latin_FullHeight, "()[]j{}", 1);
  Set(Latin_PunctPosition, "*,-._", 1);
  Set(Latin_PunctPosition, "\"'^`", 2);
  Set(Latin_Punctuation, "!\"'()*,-./:;<[\\]^_`{}~", 1);

  // In these defaults each representative maps to itself, so one lookup settles a family. A new
  // entry must point at the final representative, not at a code that is itself repointed.
  for (int c = 0; c <= 7; ++c) Latin_ShapeFamily[c] = U('o');
  Family("08BOSas", 'o');
  for (int c : {9, 10, 11}) Latin_ShapeFamily[c] = 8;
  for (int c : {17, 18, 19, 26, 27, 28, 29}) Latin_ShapeFamily[c] = 16;
  for (int c = 12; c <= 15; ++c) Latin_ShapeFamily[c] = U('i');
  Family("\xCC\xCD\xCE\xEC\xED\xEE", 'i');
  for (int c : {21, 22}) Latin_ShapeFamily[c] = U('n');
  for (int c : {23, 24, 25}) Latin_ShapeFamily[c] = U('m');
  Family("',-_`", '.');
  Family("!/1IL", 'l');
  Family("(CGc", 'e');
  Family("Hh", 'b');
  Family("KXk", 'x');
  Family(";=", ':');
  Family("9", 'g');
  Family("?", '7');
  Family("\xD3\xD6\xF3\xF6", '6');
  Latin_ShapeFamily[0xA9] = U('@');
  Latin_ShapeFamily[U('~')] = U('N');
  for (const char* p = "PUVWYZ"; *p != 0; ++p) Latin_ShapeFamily[U(*p)] = static_cast<uint8_t>(*p + 32);
  Family("\xE0\xE1\xE2\xE4\xE5", '\xE3');
  Family("\xE9\xEA\xEB", '\xE8');
  Family("\xD2\xD4\xD5\xF2\xF5", '\xF4');
  for (int c : {0xC7, 0xCF, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC}) Latin_ShapeFamily[c] = static_cast<uint8_t>(c + 32);
}

// Setup gives none of these nine codes another family, so writing each code back to itself
// restores the default. A code added to the alias setting must be added to this string too.
void Latin_ResetShapeAliases(LatinRunContext& run) {
  for (const char* p = "27ADT^frt"; *p != 0; ++p) run.shapeFamily[U(*p)] = U(*p);
}

void Latin_SetOwnShapes(LatinRunContext& run) { Latin_ResetShapeAliases(run); }

// It writes the same nine codes that the reset restores, including 'A', 'T' and 't' as their own
// representatives, so the result doesn't depend on the earlier setting. Other members don't
// follow: '?' stays in family '7' while '7' itself moves to 'T'.
void Latin_SetAliasShapes(LatinRunContext& run) {
  auto set = [&run](char code, char family) {
    run.shapeFamily[static_cast<uint8_t>(code)] = static_cast<uint8_t>(family);
  };
  set('^', 'A');
  set('A', 'A');
  set('7', 'T');
  set('T', 'T');
  set('2', 'z');
  set('D', 'o');
  set('r', 't');
  set('t', 't');
  set('f', 't');
}

// Ordering the pair first makes the answer the same for (a, b) and (b, a).
int Latin_SameShape(LatinRunContext& run, uint16_t a, uint16_t b) {
  const uint16_t lo = a < b ? a : b, hi = a < b ? b : a;
  if (lo == '0' && (hi == 'O' || hi == 'o')) return 1;
  // strchr also finds the terminating zero, so code 0 has to be kept out. 'C' (67) and 'c' (99)
  // match here whatever their families are.
  if (lo > 0 && lo < 128 && std::strchr("CKOPSUVWXZ", lo) != nullptr && hi == lo + 32) return 1;
  const bool sameFamily = Latin_FamilyOf(run, a) == Latin_FamilyOf(run, b);
  auto high = [](uint16_t c) { return c >= 192 && c <= 255; };
  auto composite = [](uint16_t c) { return c < 20 || (c >= 26 && c <= 30); };
  // A shared family counts only when an accented letter or a composite takes part: 0xE9 and 0xEA
  // share 0xE8 and give 1, while 'B' and '8' share 'o' and give 0.
  if ((high(a) || high(b)) && sameFamily) return 1;
  if ((composite(a) || composite(b)) && sameFamily) return 1;
  return 0;
}
