// Brand words, product titles, the about text, message line breaks, titles
// and help-document paths per language.
#include "dialogbase/TextRules.h"

#include <gtest/gtest.h>

#include "app/HelpDocuments.h"

namespace {

// Removal takes out the letters of the word and leaves the blanks around it: four brand words
// parted by three blanks come out as three blanks.
TEST(StripBrandWords, RemovesBrandWordsInAnyCaseAndLowerCasesTheRest) {
  const struct {
    std::u16string in, out;
  } rows[] = {
      {u"Vellox Book Scanner", u" book scanner"},
      {u"VELLOX tovaro ToVaRo vElLoX", u"   "},
      {u"Scanner", u"scanner"},
      {u"Vellox 书刊扫描", u" 书刊扫描"},
      {u"ÄRGER Vellox", u"ärger "},
      // "tovaro" goes before "vellox" is looked for, so a word split by it joins up.
      {u"velTOVAROlox", u""},
      {u"", u""},
  };
  for (const auto& r : rows) EXPECT_EQ(text::StripBrandWords(r.in), r.out);
}

// The mode is matched exactly. The Chinese mode with a trailing blank falls to the English title,
// as do an empty and an unknown mode.
TEST(ProductTitle, PerLanguageMode) {
  EXPECT_EQ(text::ProductTitle(u"繁体"), u"Vellox 書刊掃描");
  EXPECT_EQ(text::ProductTitle(u"中文"), u"Vellox 书刊扫描");
  for (const std::u16string mode : {u"English", u"Deutsch", u"", u"中文 "})
    EXPECT_EQ(text::ProductTitle(mode), u"Vellox Book Scanner");
}

TEST(AboutText, BrandWordsLeaveAllButTheCopyrightLine) {
  // Taking "Tovaro" out of "Version Tovaro " leaves "Version" and two blanks; the number follows
  // directly, so no blank is added by the function.
  EXPECT_EQ(text::AboutText(u"Vellox Book Scanner", u"Version Tovaro ", u"(c) Vellox Tovaro"),
            u" Book Scanner\nVersion  3.0(0)\n\n(c) Vellox Tovaro");
  // Missing texts leave their lines empty; the version characters stay.
  EXPECT_EQ(text::AboutText(u"", u"", u""), u"\n3.0(0)\n\n");
  // Removal is by spelling: other cases stay.
  EXPECT_EQ(text::AboutText(u"VELLOX", u"", u""), u"VELLOX\n3.0(0)\n\n");
}

// An empty second word must not leave a trailing blank.
TEST(JoinWords, ASpaceBetweenWordsNoneInChinese) {
  EXPECT_EQ(text::JoinWords(u"Save", u"Image"), u"Save Image");
  EXPECT_EQ(text::JoinWords(u"保存", u"图像"), u"保存图像");
  EXPECT_EQ(text::JoinWords(u"Save", u""), u"Save");
}

TEST(ExpandLineBreaks, BackslashNBecomesCrLf) {
  EXPECT_EQ(text::ExpandLineBreaks(u"one\\ntwo"), u"one\r\ntwo");
  EXPECT_EQ(text::ExpandLineBreaks(u"a\\n\\nb\\n"), u"a\r\n\r\nb\r\n");
  EXPECT_EQ(text::ExpandLineBreaks(u"real\nbreak"), u"real\nbreak");
  // The scan goes from left to right and knows no escaped backslash. In c:\new the \n becomes a
  // break and "ew" remains; of the two later backslashes the first is kept and the second joins
  // the n as a break.
  EXPECT_EQ(text::ExpandLineBreaks(u"c:\\new\\\\n"), u"c:\r\new\\\r\n");
  EXPECT_EQ(text::ExpandLineBreaks(u""), u"");
}

// The main title keeps the brand word and its capitals, the correction title loses both. The page
// index counts from zero and is padded to four digits: 6 gives 0007, while 12344 gives 12345
// uncut.
TEST(Titles, MainAndCorrectionTitles) {
  EXPECT_EQ(text::MainTitle(u"Vellox Book Scanner", false, u"Assist"), u"Vellox Book Scanner");
  EXPECT_EQ(text::MainTitle(u"Cap", true, u"Assist"), u"Cap  -  Assist");
  EXPECT_EQ(text::CorrectionTitle(u"Vellox Scan", u"Correct", true, u"Page", 6),
            u" scan  -  correct  -  page0007");
  EXPECT_EQ(text::CorrectionTitle(u"Scan", u"Correct", false, u"Page", 6), u"scan  -  correct");
  EXPECT_EQ(text::CorrectionTitle(u"S", u"C", true, u"", 12344), u"s  -  c  -  12345");
}

// Traditional Chinese has its own guide but shares the English requirements picture. Unknown and
// empty modes take the English file for both.
TEST(HelpDocuments, PathsPerLanguageMode) {
  const struct {
    std::u16string mode;
    const char* guide;
    const char* requirements;
  } rows[] = {
      {u"中文", "resource\\doc\\zendrik\\zendrik_chi_sim.pdf", "resource\\doc\\Attention cn.jpg"},
      {u"繁体", "resource\\doc\\zendrik\\zendrik_chi_tra.pdf", "resource\\doc\\Attention en.jpg"},
      {u"English", "resource\\doc\\zendrik\\zendrik_eng.pdf", "resource\\doc\\Attention en.jpg"},
      {u"Japanese", "resource\\doc\\zendrik\\zendrik_eng.pdf", "resource\\doc\\Attention en.jpg"},
      {u"", "resource\\doc\\zendrik\\zendrik_eng.pdf", "resource\\doc\\Attention en.jpg"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(help::OperatorGuidePath(r.mode), r.guide);
    EXPECT_EQ(help::ScanRequirementPath(r.mode), r.requirements);
  }
}

}  // namespace
