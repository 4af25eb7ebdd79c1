#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "LatinFixtures.h"
#include "WordFixtures.h"
#include "latin/Dictionaries.h"
#include "latin/DictionaryChecks.h"

namespace {

using namespace wordtest;

class DictionaryChecksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    latintest::WriteModel(dir_ / "tqwestrec.db", latintest::TinyModel("tqwestrec.db", "aeo"));
    latintest::WriteWords(dir_ / "ENWList.db", {"on", "the", "cat", "dog", "learn", "modern", "example",
                                                "abcdefghijklmnopqrst", "abcdefghijklmnopqrstu", "oot", "located",
                                                "mobile", "director", "corn", "gate", "office", "steven", "managing", "dig"});
    LatinLangDesc d{};
    const std::string folder = dir_.path() + "/";
    ASSERT_EQ(Card_LoadLatinDictionaries(folder.c_str(), d), 0);
  }
  void TearDown() override { Card_FreeLatinDictionaries(); }
  testsupport::TempDir dir_;
};

// Letters of one code each (a second alternative where given), 8 wide with
// gap 2, all on rows 0..19.
std::unique_ptr<LatinWordCand> Word(const std::vector<std::string>& alternatives) {
  return std::unique_ptr<LatinWordCand>(Letters(alternatives, 0, 0, 19));
}

std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> v;
  for (char c : s) v.emplace_back(1, c);
  return v;
}

TEST_F(DictionaryChecksTest, CollapseKeepsTheFirstDifferentAlternativeSecond) {
  auto w = Word({"ooca", "eee"});
  Latin_CollapseAlternatives(w->chars.get());
  EXPECT_EQ(Alternatives(w->chars.get()), "ocoa");
  EXPECT_EQ(w->chars->scores[1], 70);
  Latin_CollapseAlternatives(w->chars->next.get());
  EXPECT_EQ(w->chars->next->count, 1);
}

TEST_F(DictionaryChecksTest, CloseSecondAlternativeRepairsAConfusableLetter) {
  auto w = Word({"co", "n"});
  EXPECT_GT(Latin_CheckWord(w.get(), nullptr, 0), 0);
  EXPECT_EQ(Text(w.get()), "on");
  EXPECT_EQ(Alternatives(w->chars.get()), "oc");
  EXPECT_TRUE(w->flags & kWordInWordList);

  // Not confusable ('x'), a second too far off, or a first choice of no
  // letter: nothing is rewritten.
  struct Case {
    std::vector<std::string> letters;
    int secondScore;
  } cases[] = {{{"xo", "n"}, 60}, {{"co", "n"}, 400}, {{"c5", "n"}, 60}};
  for (const Case& c : cases) {
    auto v = Word(c.letters);
    v->chars->scores[1] = static_cast<uint16_t>(c.secondScore);
    EXPECT_EQ(Latin_CheckWord(v.get(), nullptr, 0), 0) << c.letters[0];
    EXPECT_EQ(v->chars->codes[0], static_cast<uint16_t>(c.letters[0][0]));
  }
}

TEST_F(DictionaryChecksTest, LengthLimitsAndTrailingPunctuation) {
  struct Case {
    std::string text;
    int known;
  } cases[] = {
      {"abcdefghijklmnopqrst", 1}, {"abcdefghijklmnopqrstu", 0},  // 21 characters are never tested
      {"t", 0},                   {"\"the", 1},
      {"the.,", 1},               {"the...", 0},  // more than two characters after the word
  };
  for (const Case& c : cases) {
    auto w = Word(Split(c.text));
    EXPECT_EQ(Latin_CheckWord(w.get(), nullptr, 0) > 0, c.known == 1) << c.text;
  }
}

TEST_F(DictionaryChecksTest, RnJoinsIntoMWhenTheTopsLineUp) {
  for (int rTop : {0, 2, 9}) {
    auto w = Word(Split("rnodern"));
    w->chars->top = static_cast<int16_t>(rTop);
    const bool joins = rTop < 5;
    EXPECT_EQ(Latin_CheckWord(w.get(), nullptr, 1) > 0, joins) << rTop;
    EXPECT_EQ(Text(w.get()), joins ? "modern" : "rnodern");
    EXPECT_EQ(w->charCount, joins ? 6 : 7);
    if (joins) {
      EXPECT_EQ(w->chars->right, 17);
    }
  }
  // Without the repair flag nothing is joined.
  auto w = Word(Split("rnodern"));
  EXPECT_EQ(Latin_CheckWord(w.get(), nullptr, 0), 0);
}

// Regions of lines of words, each word's letters one code each.
std::unique_ptr<LatinLineResult> Region(const std::vector<std::vector<std::string>>& lines) {
  std::vector<LatinWordSlot*> slots;
  int y = 0;
  for (const auto& line : lines) {
    std::vector<LatinWordCand*> words;
    int x = 0;
    for (const std::string& text : line) {
      words.push_back(Letters(Split(text), x, y, y + 19));
      x += 10 * static_cast<int>(text.size()) + 20;
    }
    LatinWordSlot* slot = MakeLine({});
    std::unique_ptr<LatinWordCand>* tail = &slot->words;
    for (LatinWordCand* w : words) {
      tail->reset(w);
      tail = &w->next;
      ++slot->wordCount;
    }
    slots.push_back(slot);
    y += 30;
  }
  LatinLineResult* r = MakeRegion({});
  std::unique_ptr<LatinWordSlot>* tail = &r->lines;
  for (LatinWordSlot* s : slots) {
    tail->reset(s);
    tail = &s->next;
    ++r->lineCount;
  }
  return std::unique_ptr<LatinLineResult>(r);
}

TEST_F(DictionaryChecksTest, MSplitIntoRnIsKeptWhenListedAndRestoredOtherwise) {
  auto r = Region({{"the", "leam", "foam", "dog"}});
  EXPECT_EQ(Latin_RepairMAndRn(r.get()), 0);
  const LatinWordCand* learn = r->lines->words->next.get();
  EXPECT_EQ(Text(r->lines.get()), "the learn foam dog");
  EXPECT_EQ(learn->charCount, 5);
  EXPECT_TRUE(learn->flags & kWordInWordList);
  const LatinChar* n = learn->chars->next->next->next->next.get();
  EXPECT_EQ(n->count, 1);
  EXPECT_EQ(learn->next->charCount, 4);
  EXPECT_FALSE(learn->next->flags & kWordInWordList);
}

TEST_F(DictionaryChecksTest, CapitalIInsideAListedSmallWordIsAnI) {
  // Known in small letters: the 'I' after the first letter is an 'i'; in
  // capitals or in an unlisted word it stays.
  auto r = Region({{"MobIle", "DIrector", "MOBILE", "MobIlx"}});
  EXPECT_EQ(Latin_RepairMAndRn(r.get()), 0);
  EXPECT_EQ(Text(r->lines.get()), "Mobile Director MOBILE MobIlx");
}

TEST_F(DictionaryChecksTest, ThirdAlternativeAtNearlyTheFirstsScoreMakesAListedWord) {
  // "crt" whose 'r' was read r / c / a at 70 / 76 / 70 + third: "cat" when
  // the 'a' is close; a far one, or a word with a mark in it, stays.
  const struct {
    std::string text;
    int third;
    std::string want;
  } cases[] = {{"crt", 77, "cat"}, {"crt", 95, "crt"}, {"crt-", 77, "crt-"}};
  for (const auto& c : cases) {
    std::vector<CharSpec> specs;
    for (size_t i = 0; i < c.text.size(); ++i)
      specs.push_back({i == 1 ? "rca" : std::string(1, c.text[i]), static_cast<int>(10 * i), 0,
                       static_cast<int>(10 * i) + 7, 19});
    auto* w = MakeWord(specs);
    LatinChar* r = w->chars->next.get();
    r->scores[0] = 70;
    r->scores[1] = 76;
    r->scores[2] = static_cast<uint16_t>(c.third);
    LatinWordSlot* line = MakeLine({Scored("the", 50, 0), w, Scored("dog", 50, 100)});
    std::unique_ptr<LatinLineResult> region(MakeRegion({line}));
    EXPECT_EQ(Latin_RepairMAndRn(region.get()), 0);
    EXPECT_EQ(Text(region->lines->words->next.get()), c.want) << c.text << " " << c.third;
  }
}

TEST_F(DictionaryChecksTest, ShortLastWordOfALineIsCheckedToo) {
  // A line's last word of three or four letters ("Road Easr") is checked as
  // any other; a short first word in small letters is left as read.
  const struct {
    std::vector<std::string> first, last;
    std::string want;
  } cases[] = {
      {{"t", "h", "e"}, {"d", "co", "g"}, "the dog"},
      {{"t", "h", "e"}, {"d", "co", "g", "s"}, "the dogs"},
      {{"t", "h", "e"}, {"d", "co", "g", "."}, "the dog."},
      {{"d", "co", "g"}, {"t", "h", "e"}, "dcg the"},
  };
  for (const auto& c : cases) {
    LatinWordSlot* line = MakeLine({Letters(c.first, 0, 0, 19), Letters(c.last, 50, 0, 19)});
    std::unique_ptr<LatinLineResult> region(MakeRegion({line}));
    EXPECT_EQ(Latin_RepairMAndRn(region.get()), 0);
    EXPECT_EQ(Text(region->lines.get()), c.want);
  }
}

TEST_F(DictionaryChecksTest, LetterTwoTouchingLettersMakeSplitsWhenThePairMakesAListedWord) {
  // "ct" read 'd', "le" read 'k': the cell becomes the pair, each half of
  // it, also before a label's colon; a word the pair leaves unlisted, or one
  // with another mark after it, stays as read.
  const struct {
    std::string text, want;
  } cases[] = {{"Diredor", "Director"}, {"Mobik", "Mobile"}, {"Mobik:", "Mobile:"}, {"Mobik-", "Mobik-"},
               {"Diredox", "Diredox"}, {"thc", "thc"}};
  for (const auto& c : cases) {
    LatinWordSlot* line = MakeLine({Scored("the", 50, 0), Letters(Split(c.text), 40, 0, 19)});
    std::unique_ptr<LatinLineResult> region(MakeRegion({line}));
    EXPECT_EQ(Latin_RepairMAndRn(region.get()), 0);
    const LatinWordCand* w = region->lines->words->next.get();
    EXPECT_EQ(Text(w), c.want);
    int chain = 0;
    for (const LatinChar* ch = w->chars.get(); ch != nullptr; ch = ch->next.get()) ++chain;
    EXPECT_EQ(chain, w->charCount) << c.text;
  }
  auto r = Region({{"the", "Diredor"}});
  Latin_RepairMAndRn(r.get());
  const LatinChar* e = r->lines->words->next->chars->next->next->next.get();
  const LatinChar* ch = e->next.get();
  EXPECT_EQ(ch->left, e->right + 3);  // the fixture's letter gap
  EXPECT_EQ(ch->next->left, ch->right + 1);
  EXPECT_EQ(ch->next->right - ch->left, 7);
}

TEST_F(DictionaryChecksTest, SecondInTheOtherCaseLetsTheThirdAlternativeBeTried) {
  // An 'e' whose eye closed reads c / C / e: the 'C' reads no other word,
  // so the check tries the 'e'; a plain second still goes first.
  const struct {
    std::vector<std::string> letters;
    std::string want;
  } cases[] = {
      {{"cCe", "x", "a", "m", "p", "l", "cCe"}, "example"},
      {{"d", "cCo", "g"}, "dog"},
      {{"d", "coC", "g"}, "dog"},
      {{"d", "cCx", "g"}, "dcg"},
  };
  for (const auto& c : cases) {
    LatinWordSlot* line = MakeLine({Scored("the", 50, 0), Letters(c.letters, 40, 0, 19)});
    std::unique_ptr<LatinLineResult> region(MakeRegion({line}));
    EXPECT_EQ(Latin_RepairMAndRn(region.get()), 0);
    EXPECT_EQ(Text(region->lines->words->next.get()), c.want);
  }
}

TEST_F(DictionaryChecksTest, RecheckOfAWordReadAgainSetsItsFlagAnew) {
  auto listed = Word({"d", "co", "g"});
  listed->flags |= kWordInWordList;
  Latin_RecheckWord(listed.get());
  EXPECT_EQ(Text(listed.get()), "dog");
  EXPECT_TRUE(listed->flags & kWordInWordList);
  auto unlisted = Word({"d", "cx", "g"});
  unlisted->flags |= kWordInWordList;
  Latin_RecheckWord(unlisted.get());
  EXPECT_EQ(Text(unlisted.get()), "dcg");
  EXPECT_FALSE(unlisted->flags & kWordInWordList);
}

TEST_F(DictionaryChecksTest, CloseAlternativeOfAnyLetterUpToTheFifthMakesAListedWord) {
  // The 'g' of "doq" read q / g (no letter the word check tries), the 'a' of
  // "crt" fifth, an 'a' read '+': close is within an eighth of the first's
  // score and at least 12; a possessive "'s" may follow. A figure, or a
  // second mark, is no letter read wrong.
  const struct {
    std::string text;
    size_t at;
    std::string codes;
    int first, alternative;
    std::string want;
  } cases[] = {
      {"doq", 2, "qg", 70, 80, "dog"},       {"doq", 2, "qg", 70, 85, "doq"},
      {"doq", 2, "qg", 160, 178, "dog"},     {"doq", 2, "qg", 160, 185, "doq"},
      {"doq's", 2, "qg", 70, 80, "dog's"},   {"doq-s", 2, "qg", 70, 80, "doq-s"},
      {"crt", 1, "rxyza", 70, 80, "cat"},
      {"c+t", 1, "+a", 70, 80, "cat"},       {"c4t", 1, "4a", 70, 80, "c4t"},
      {"c+t+", 1, "+a", 70, 80, "c+t+"},
  };
  for (const auto& c : cases) {
    std::vector<CharSpec> specs;
    for (size_t i = 0; i < c.text.size(); ++i)
      specs.push_back({i == c.at ? c.codes : std::string(1, c.text[i]), static_cast<int>(10 * i), 0,
                       static_cast<int>(10 * i) + 7, 19});
    auto* w = MakeWord(specs);
    LatinChar* x = w->chars.get();
    for (size_t i = 0; i < c.at; ++i) x = x->next.get();
    for (int i = 0; i < x->count; ++i) x->scores[i] = static_cast<uint16_t>(c.first + 40 * i);
    x->scores[x->count - 1] = static_cast<uint16_t>(c.alternative);
    LatinWordSlot* line = MakeLine({Scored("the", 50, 0), w, Scored("dog", 50, 100)});
    std::unique_ptr<LatinLineResult> region(MakeRegion({line}));
    EXPECT_EQ(Latin_RepairMAndRn(region.get()), 0);
    EXPECT_EQ(Text(region->lines->words->next.get()), c.want) << c.text << " " << c.first << "/" << c.alternative;
  }
}

TEST_F(DictionaryChecksTest, LettersReadAsTheirLookAlikesInAnUnlistedWord) {
  // 'i' read 'l' (its dot lost), 'e' read 'c', 'a' read 'd', 't' read 'r':
  // one or two such letters in a word of four letters or more, also with a
  // touching pair read as one letter.
  const struct {
    std::string text, want;
  } cases[] = {{"moblle", "mobile"},     {"lcarn", "learn"},         {"locdted", "located"},
               {"Dlrector's", "Director's"}, {"mobllc", "mobile"},   {"dirccror", "director"},
               {"Dlredor", "Director"},  {"mxbllc", "mxbllc"},       {"Gzre", "Gate"},
               {"zre", "zre"},           {"Othce", "Office"},        {"cdt", "cdt"},
               {"dxg", "dxg"}};
  for (const auto& c : cases) {
    auto r = Region({{"the", c.text}});
    EXPECT_EQ(Latin_RepairMAndRn(r.get()), 0);
    EXPECT_EQ(Text(r->lines->words->next.get()), c.want);
  }
}

TEST_F(DictionaryChecksTest, NearReadingsOfUpToThreeLettersMakeAListedWord) {
  // One code string a letter, first reading first; '*' before a letter puts
  // that alternative 150 further than the first, past what the close
  // alternative takes. A mark or figure among the letters must change; the
  // cheapest listed reading wins, within budget and one change in three. A
  // cell read "rn" may be a touching "en" or "in".
  const struct {
    std::vector<std::string> letters;
    std::string want;
  } cases[] = {
      {{"M", "8*a", "n", "a", "g", "r", "n", "g"}, "Managing"},  // the "rn" of one cell, below
      {{"D", "i", "'*r", "e", "c", "t", "o", "r"}, "Director"},
      {{"D", "tI", "r", "e", "c", "lt", "o", "r"}, "Director"},  // 'I' stands for 'i'
      {{"D", "t*I", "'*r", "e", "c", "l*t", "o", "r"}, "Dt'eclor"},  // over budget
      {{"s", "t", "e", "v", "r", "n"}, "steven"},
      {{"m", "o*x", "b", "i", "l", "e"}, "mobile"},              // listed: nothing to change
      {{"m", "8", "b", "i", "l", "e"}, "m8bile"},                // the figure has no letter near
      {{"m", "x*o", "x*b", "x*i", "l", "e"}, "mxxxle"},          // three changes in six letters
      {{"X", "i", "a", "o", "m", "i", "n", "g"}, "Xiaoming"},
      // A word's one mark may be any letter, but in a short word only the
      // letters near it, and a short word changes only its marks; two listed
      // words at one cost are no reading.
      {{"O", "f", "f", ",", "c", "e"}, "Office"},
      {{"g", ",*a", "t", "e"}, "gate"},
      {{"g", ",", "t", "e"}, "g,te"},
      {{"g", "x*a", "t", "e"}, "gxte"},
      {{"d", ",*o*i", "g"}, "d,g"},
  };
  for (const auto& c : cases) {
    std::vector<CharSpec> specs;
    std::vector<std::vector<int>> far(c.letters.size());
    for (size_t i = 0; i < c.letters.size(); ++i) {
      std::string codes;
      for (char x : c.letters[i])
        if (x == '*')
          far[i].push_back(static_cast<int>(codes.size()));
        else
          codes += x;
      specs.push_back({codes, static_cast<int>(12 * i), 0, static_cast<int>(12 * i) + 9, 19});
    }
    auto* w = MakeWord(specs);
    size_t i = 0;
    for (LatinChar* x = w->chars.get(); x != nullptr; x = x->next.get(), ++i)
      for (int k : far[i]) x->scores[k] = static_cast<uint16_t>(x->scores[0] + 150);
    // "rn" as one cell: both halves in the box of the two.
    LatinChar* r = w->chars.get();
    for (; r != nullptr && r->next != nullptr && !(r->codes[0] == 'r' && r->next->codes[0] == 'n'); r = r->next.get()) {
    }
    if (r != nullptr && r->next != nullptr) r->right = r->next->right, r->next->left = r->left;
    LatinWordSlot* line = MakeLine({Scored("the", 50, 0), w});
    std::unique_ptr<LatinLineResult> region(MakeRegion({line}));
    EXPECT_EQ(Latin_RepairMAndRn(region.get()), 0);
    EXPECT_EQ(Text(region->lines->words->next.get()), c.want);
  }
}

TEST_F(DictionaryChecksTest, LastPartOfAnAddressTakesACommonDomainsLetter) {
  // The 'c' of ".com" read 'e' with 'c' the alternative; no letter near, or
  // a common domain already, stays.
  auto r = Region({{"steven@example.eom", "example.net", "x.eom"}});
  LatinChar* last = r->lines->words->chars.get();
  while (last->next->next->next != nullptr) last = last->next.get();
  last->count = 2;
  last->codes[1] = 'c';
  last->scores[1] = 90;
  EXPECT_EQ(Latin_RepairMAndRn(r.get()), 0);
  EXPECT_EQ(Text(r->lines.get()), "steven@example.com example.net x.eom");
}

TEST_F(DictionaryChecksTest, PReadAsItsStemAndBowlJoinsWhenThatMakesAListedWord) {
  // A 'p' parted into its stem, read 'r' or 'l', and its bowl, read 'o':
  // in a word and in an address part; a listed word or one no join makes
  // listed keeps its letters.
  auto r = Region({{"examrole", "examlole", "www.examrole.com.cn", "color", "xrox"}});
  EXPECT_EQ(Latin_RepairMAndRn(r.get()), 0);
  EXPECT_EQ(Text(r->lines.get()), "example example www.example.com.cn color xrox");
  for (const LatinWordCand* w = r->lines->words.get(); w != nullptr; w = w->next.get()) {
    int chain = 0;
    for (const LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get()) ++chain;
    EXPECT_EQ(chain, w->charCount);
  }
}

TEST_F(DictionaryChecksTest, AddressPartsJoinRnIntoMAsWordsAndAsTheDomain) {
  // An "rn" no listed word or domain holds as 'm' stays ("lxarn"); the
  // parts get the word repairs ('e' read 'c' in "lcarn").
  auto r = Region({{"steven@exarnple.corn", "www.exarnple.corn", "corn", "lxarn.org", "x.exarnple", "lcarn.org"}});
  EXPECT_EQ(Latin_RepairMAndRn(r.get()), 0);
  EXPECT_EQ(Text(r->lines.get()), "steven@example.com www.example.com corn lxarn.org x.example learn.org");
  const LatinWordCand* mail = r->lines->words.get();
  EXPECT_EQ(mail->charCount, 18);
  int chain = 0;
  for (const LatinChar* c = mail->chars.get(); c != nullptr; c = c->next.get()) ++chain;
  EXPECT_EQ(chain, mail->charCount);
}

TEST_F(DictionaryChecksTest, MarkReadForTheROfADomainsMJoinsTheN) {
  // ".co'n": an apostrophe as tall as the 'n' with 'r' among its
  // alternatives, however far, is the 'm''s first stroke; a short one is an
  // apostrophe.
  for (const auto& [markBottom, want] : {std::pair{19, "x.com"}, std::pair{5, "x.co'n"}}) {
    const std::vector<CharSpec> specs = {{"x", 0, 0, 7, 19},  {".", 10, 17, 11, 19}, {"c", 14, 0, 21, 19},
                                         {"o", 24, 0, 31, 19}, {"'xyzr", 34, 0, 35, markBottom}, {"n", 36, 0, 43, 19}};
    LatinWordSlot* line = MakeLine({Scored("the", 50, 0), MakeWord(specs)});
    std::unique_ptr<LatinLineResult> region(MakeRegion({line}));
    EXPECT_EQ(Latin_RepairMAndRn(region.get()), 0);
    EXPECT_EQ(Text(region->lines->words->next.get()), want);
  }
}

TEST_F(DictionaryChecksTest, HyphenAtLineEndChecksTheWordJoinedWithTheNextLine) {
  auto r = Region({{"The", "exam-"}, {"ple", "dog"}});
  EXPECT_EQ(Latin_RepairMAndRn(r.get()), 0);
  LatinWordCand* first = r->lines->words->next.get();
  LatinWordCand* second = r->lines->next->words.get();
  EXPECT_TRUE(first->flags & kWordInWordList);
  EXPECT_TRUE(second->flags & kWordInWordList);
  EXPECT_EQ(Text(first), "exam-");
  EXPECT_EQ(first->charCount, 5);
  EXPECT_EQ(Text(second), "ple");
  EXPECT_EQ(second->charCount, 3);
}

TEST_F(DictionaryChecksTest, ContinuationPastTwentyCharactersIsNotJoined) {
  auto w = Word(Split("abcdefghijklmno-"));
  auto next = Word(Split("pqrstu"));
  EXPECT_EQ(Latin_CheckWord(w.get(), next.get(), 1), 0);
  EXPECT_EQ(w->charCount, 16);
  EXPECT_EQ(Text(w.get()), "abcdefghijklmno-");
  EXPECT_EQ(next->flags & kWordInWordList, 0u);
  // Within twenty the join is made and undone.
  auto shorter = Word(Split("pqrst"));
  EXPECT_GT(Latin_CheckWord(w.get(), shorter.get(), 1), 0);
  EXPECT_EQ(Text(w.get()), "abcdefghijklmno-");
  EXPECT_EQ(shorter->charCount, 5);
}

// The joined word's "rn" across the hyphen ("r-" and "nodern" would make the
// listed "modern") is no repair: the next line keeps its first letter.
TEST_F(DictionaryChecksTest, PairAcrossTheHyphenJoinStaysApart) {
  auto w = Word(Split("r-"));
  auto next = Word(Split("nodern"));
  EXPECT_EQ(Latin_CheckWord(w.get(), next.get(), 1), 0);
  EXPECT_EQ(Text(w.get()), "r-");
  EXPECT_EQ(w->charCount, 2);
  EXPECT_EQ(Text(next.get()), "nodern");
  EXPECT_EQ(next->charCount, 6);
}

TEST_F(DictionaryChecksTest, AlternativesAreTriedWithTheFirstAmbiguousLetterHighest) {
  // "cot": 01 gives "cat", 10 would give "oot"; both are listed.
  auto w = Word({"co", "oa", "t"});
  EXPECT_GT(Latin_CheckWord(w.get(), nullptr, 0), 0);
  EXPECT_EQ(Text(w.get()), "cat");
  // Six ambiguous letters, the last one read wrong.
  auto six = Word({"lt", "oc", "co", "ae", "tl", "ae", "d"});
  EXPECT_GT(Latin_CheckWord(six.get(), nullptr, 0), 0);
  EXPECT_EQ(Text(six.get()), "located");
  EXPECT_EQ(Alternatives(six->chars->next->next->next->next->next.get()), "ea");
}

TEST_F(DictionaryChecksTest, SplitsIntoWordsOnlyAtVisibleGapsOrPunctuation) {
  struct Case {
    std::string text;
    int gapAfterThird;  // columns between the third and fourth letters
    int splits;
  } cases[] = {
      {"thecat", 2, 0},  // no visible gap
      {"thecat", 9, 1},  {"learn-cat", 2, 1}, {"the-", 2, 0}, {"learn/dog", 2, 1},
      {"the-cat", 2, 0},  // the longest piece is under half the word
      {"cat's", 2, 1},   {"the;cat", 2, 0}, {"thexyz", 9, 0}, {"t", 2, 0},
  };
  for (const Case& c : cases) {
    auto w = Word(Split(c.text));
    if (c.text.size() > 3) {
      const int shift = c.gapAfterThird - 2;
      for (LatinChar* p = w->chars->next->next->next.get(); p != nullptr; p = p->next.get()) {
        p->left = static_cast<int16_t>(p->left + shift);
        p->right = static_cast<int16_t>(p->right + shift);
      }
    }
    EXPECT_EQ(Latin_SplitsIntoDictionaryWords(w.get()), c.splits) << c.text << " " << c.gapAfterThird;
  }
}

}  // namespace
