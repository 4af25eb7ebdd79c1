// The mending of Latin runs read inside CJK lines, on ink drawn by hand: the
// upright stroke of l whatever the English model called it, a dot keeping
// i an i, flat dashes read as tildes or quotes, small letters whose
// capitals differ only in size, and one mark read twice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LatinRuns.h"
#include "TessReader.h"

namespace {

using tesslines::Symbol;

// A packed 1-bit page of paper with rectangles of ink.
struct Ink {
  static constexpr int kWidth = 400, kHeight = 80;
  std::vector<unsigned char> bits = std::vector<unsigned char>(size_t((kWidth + 7) / 8) * kHeight, 0);
  void Fill(int left, int top, int right, int bottom) {
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) bits[size_t(y) * ((kWidth + 7) / 8) + x / 8] |= 0x80 >> (x % 8);
  }
};

// The line: syllables' top at 10, a character 36 high; letters stand on
// the baseline at 40, the x-height at 22.
constexpr int kTop = 10, kSize = 36;

Symbol At(const char* text, int left, int right, bool wordStart = false) {
  Symbol s;
  s.choices = {{text, 90.0f}};
  s.left = left;
  s.right = right;
  s.top = kTop;
  s.bottom = kTop + kSize - 1;
  s.wordStart = wordStart;
  return s;
}

std::string Text(const std::vector<Symbol>& run) {
  std::string out;
  for (const Symbol& s : run) out += (s.wordStart ? " " : "") + s.choices.front().utf8;
  return out;
}

std::string Mend(const Ink& ink, std::vector<Symbol> run) {
  const tesslines::PagePicture page(ink.bits.data(), Ink::kWidth, Ink::kHeight);
  tesslines::PixBits bits(page.get());
  tesslines::MendLatinRun(run, bits, kSize, kTop);
  return Text(run);
}

TEST(LatinRuns, AnUprightStrokeIsLAmongSmallLettersAndIAmongCapitals) {
  Ink ink;
  ink.Fill(40, 12, 42, 40);  // a stroke from the ascender to the baseline
  ink.Fill(140, 12, 142, 40);
  ink.Fill(240, 22, 242, 40);  // the stem of i under its dot
  ink.Fill(240, 14, 242, 17);
  ink.Fill(300, 29, 308, 31);  // a hyphen, then a stroke
  ink.Fill(313, 12, 315, 40);
  for (const char* read : {"I", "|", "!", ")"})
    EXPECT_EQ(Mend(ink, {At("a", 20, 35), At(read, 39, 43), At("s", 47, 60)}), "als") << read;
  EXPECT_EQ(Mend(ink, {At("X", 120, 135), At("|", 139, 143), At("Z", 147, 160)}), "XIZ");
  // After a dash (an option), and standing alone after a word break.
  EXPECT_EQ(Mend(ink, {At("-", 299, 309), At("|", 312, 316)}), "-l");
  EXPECT_EQ(Mend(ink, {At("a", 120, 135), At("I", 139, 143, true)}), "a I");
  // A dot above: i stays i.
  EXPECT_EQ(Mend(ink, {At("a", 220, 235), At("i", 239, 243), At("s", 247, 260)}), "ais");
}

TEST(LatinRuns, AFlatDashIsAHyphenAndATildeBeforeASlashStays) {
  Ink ink;
  ink.Fill(40, 29, 60, 31);  // a flat stroke about the middle of the x-height
  ink.Fill(140, 29, 160, 31);
  ink.Fill(166, 12, 168, 44);  // a slash
  EXPECT_EQ(Mend(ink, {At("~", 40, 60), At("f", 64, 72)}), "-f");
  EXPECT_EQ(Mend(ink, {At("\"", 40, 60), At("x", 64, 75)}), "-x");
  EXPECT_EQ(Mend(ink, {At("~", 140, 160), At("/", 164, 170)}), "~/");
  // A long dash read as "~-": one hyphen.
  EXPECT_EQ(Mend(ink, {At("e", 20, 35), At("~", 40, 52), At("-", 42, 60), At("f", 64, 72)}), "e-f");
}

TEST(LatinRuns, CapitalsOnTheXHeightAreSmall) {
  Ink ink;
  ink.Fill(40, 22, 55, 40);   // starts on the x-height
  ink.Fill(140, 12, 155, 40);  // a capital's height
  ink.Fill(22, 29, 33, 31);    // a hyphen
  EXPECT_EQ(Mend(ink, {At("-", 20, 35), At("X", 40, 55), At("e", 58, 70)}), "-xe");
  EXPECT_EQ(Mend(ink, {At("G", 120, 135), At("X", 140, 155)}), "GX");
}

TEST(LatinRuns, WhatIsNotAsciiIsDroppedAndTypographicMarksFolded) {
  Ink ink;
  ink.Fill(40, 12, 41, 16);  // an apostrophe
  EXPECT_EQ(Mend(ink, {At("a", 20, 35), At("©", 40, 50), At("b", 55, 70)}), "ab");
  EXPECT_EQ(Mend(ink, {At("a", 20, 35), At("’", 40, 42), At("s", 45, 55)}), "a's");
}

TEST(LatinRuns, HangulSyllablesAreTheKoreanScript) {
  EXPECT_TRUE(tesslines::IsHangulSyllable("가"));
  EXPECT_TRUE(tesslines::IsHangulSyllable("힣"));
  EXPECT_FALSE(tesslines::IsHangulSyllable("ㄱ"));  // a jamo
  EXPECT_FALSE(tesslines::IsHangulSyllable("漢"));
  EXPECT_FALSE(tesslines::IsHangulSyllable("a"));
  // Bytes that only look like a syllable: a continuation byte an ASCII one,
  // cut short, or one past its end.
  for (const char* bad : {"\xEA\x30\x80", "\xEA\xB0", "\xEA\xB0\x80\x80", "\xB0\x80"})
    EXPECT_FALSE(tesslines::IsHangulSyllable(bad)) << bad;
}

}  // namespace
