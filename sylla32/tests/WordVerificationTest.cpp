// Dictionary verification on dictionaries the builder writes: endings and
// particles stripped, candidate combinations tried in order, the 30-point
// limit, the 을, 것 and 다 fallbacks, and words of the built Dedodezar.db.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "RingTestSupport.h"
#include "TrieTestSupport.h"
#include "recog/WordDictionary.h"
#include "recog/WordVerification.h"
#include "testsupport/TempDir.h"

using namespace sylla32_test;
using sylla32::kBadWord;

namespace {

// Packs the first letter with its lead byte in the low half, so 가 (B0 A1) becomes 0xA1B0. The
// casts to uint8_t keep a signed char from spreading its sign bit over the upper byte.
uint16_t Code(const char* utf8) {
  const std::string e = Euc(utf8);
  return static_cast<uint16_t>(static_cast<uint8_t>(e[0]) | static_cast<uint8_t>(e[1]) << 8);
}

// The default second distance is 10 above the first, well inside the 30-point limit, so a second
// reading is tried unless a case sets dist2 higher.
struct Syl {
  const char* first;
  const char* second = nullptr;  // none: count 1
  int dist2 = 60;                // first distance is 50
};

// A chain of characters, kept alive by the deque.
struct Chain {
  // emplace_back on a deque leaves earlier elements where they are, so the next pointers stay
  // valid; a vector could move them. A copied Chain would still link into its source.
  std::deque<ResultChar> chars;
  // The list must not be empty, since head, last and Firsts use front and back unchecked.
  explicit Chain(const std::vector<Syl>& syls) {
    for (const Syl& s : syls) {
      ResultChar& c = chars.emplace_back();
      c.codes[0] = Code(s.first);
      c.candidateCount = s.second != nullptr ? 2 : 1;
      // A count of 1 leaves a stale second code that must not be read.
      c.codes[1] = Code(s.second != nullptr ? s.second : "학");
      c.distance = 50;
      c.distance2 = static_cast<uint16_t>(s.dist2);
      if (chars.size() > 1) chars[chars.size() - 2].next = &c;
    }
  }
  ResultChar* head() { return &chars.front(); }
  ResultChar* last() { return &chars.back(); }
  // Follows the next links and not the deque, so a syllable left attached or cut off by the code
  // under test shows up in the text. The low byte goes first, which undoes Code.
  std::string Firsts() const {
    std::string s;
    for (const ResultChar* c = &chars.front(); c != nullptr; c = c->next) {
      s += static_cast<char>(c->codes[0] & 0xFF);
      s += static_cast<char>(c->codes[0] >> 8);
    }
    return s;
  }
};

class WordVerification : public ::testing::Test {
 protected:
  // A failed ASSERT here returns from this helper only, and the calling test goes on without an
  // open dictionary.
  void Dictionary(std::initializer_list<const char*> words) {
    std::string text;
    for (const char* w : words) text += Euc(w) + "\r\n";
    const std::string list = dir_ / "words.txt", db = dir_ / "words.db";
    testsupport::WriteFile(list, text);
    Record b = NewRecord();
    ASSERT_EQ(OpenStore(b.get(), list.c_str()), 0);
    ASSERT_EQ(CreateStates(b.get()), 0);
    ASSERT_EQ(CreateDict(b.get(), db.c_str()), 1);
    ASSERT_EQ(sylla32::OpenWordDictionary(db.c_str(), ctx_.get()), 0);
  }
  void TearDown() override { sylla32::CloseWordDictionary(ctx_.get()); }

  testsupport::TempDir dir_;
  std::unique_ptr<sylla32::WorkContext> ctx_ = NewContext();
};

// An answer of 1 means a word was found, -1 that the readings tried gave none, and kBadWord that
// the chain was not judged. Even -1 can leave changed first codes: 곰부한 comes back as 공부한.
struct Case {
  const char* name;
  std::vector<Syl> word;
  int length;
  int answer;
  const char* after;  // first codes afterwards
};

TEST_F(WordVerification, EdgeCases) {
  // 하늘을 is stored with its 을, so it must match before anything is stripped, while 사랑을 matches only
  // as 사랑. 학교 and 학고 are both words, so the order of the combinations decides between them.
  Dictionary({"친구", "사랑", "하늘을", "학교", "학고", "공부하다", "공부", "것"});
  const std::vector<Case> cases = {
      {"one syllable", {{"학"}}, 0, kBadWord, "학"},
      {"six syllables", {{"가"}, {"나"}, {"라"}, {"마"}, {"바"}, {"사"}}, 0, kBadWord, "가나라마바사"},
      {"에게서 strips three", {{"친"}, {"구"}, {"에"}, {"게"}, {"서"}}, 0, 1, "친구에게서"},
      {"을 whole first", {{"하"}, {"늘"}, {"을"}}, 0, 1, "하늘을"},
      {"을 stripped after", {{"사"}, {"랑"}, {"을"}}, 0, 1, "사랑을"},
      {"first reading a word", {{"학", "핵"}, {"교", "고"}}, 0, 1, "학교"},
      {"first syllable's second only", {{"핵", "학"}, {"교", "고"}}, 0, 1, "학교"},
      {"second 30 above first", {{"핵", "학", 81}, {"교"}}, 0, -1, "핵교"},
      {"second 30 above is tried", {{"핵", "학", 80}, {"교"}}, 0, 1, "학교"},
      {"stale second unread", {{"핵"}, {"교"}}, 0, -1, "핵교"},
      {"한 retried as 하 + 다", {{"곰", "공"}, {"부"}, {"한"}}, 0, -1, "공부한"},
      {"하다 in four", {{"공"}, {"부"}, {"하"}, {"다"}}, 0, kBadWord, "공부하다"},
      {"하다 in five", {{"공"}, {"부"}, {"시"}, {"하"}, {"다"}}, 0, 1, "공부시하다"},
      {"을 second taken", {{"핵"}, {"교"}, {"울", "을"}}, 0, -1, "핵교을"},
      {"것 pair", {{"겄", "것"}, {"이"}}, 0, -1, "것이"},
      {"length past the chain", {{"학"}, {"교"}}, 3, kBadWord, "학교"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own chain because verification rewrites the codes, while the context is
    // shared by all cases.
    Chain chain(c.word);
    EXPECT_EQ(sylla32::VerifyWordCandidates(chain.head(), chain.last(), c.length, ctx_.get()), c.answer);
    EXPECT_EQ(chain.Firsts(), Euc(c.after));
    // The chain dies at the end of this pass but the context lives on, so a link left here would
    // dangle in the next case.
    EXPECT_EQ(ctx_->scratchSyllable.next, nullptr);
  }
}

TEST_F(WordVerification, StemEndsAndFallbacks) {
  Dictionary({"사랑"});
  Chain friendFrom({{"친"}, {"구"}, {"에"}, {"게"}, {"서"}});
  ResultChar* stemEnd = nullptr;
  // The stem is found from the endings alone, without the dictionary, which does not hold 친구. The
  // result 2 is the stem's length, and stemEnd is its last syllable, 구.
  EXPECT_EQ(sylla32::FindWordStem(friendFrom.head(), friendFrom.last(), &stemEnd), 2);
  EXPECT_EQ(stemEnd, &friendFrom.chars[1]);

  Chain particle({{"사"}, {"랑"}, {"을"}});
  // A final 을 gives a negative result: 3 is the length with 을, to be looked up whole first, while
  // stemEnd already stands on 랑 for the try without it.
  EXPECT_EQ(sylla32::FindWordStem(particle.head(), particle.last(), &stemEnd), -3);
  EXPECT_EQ(stemEnd, &particle.chars[1]);
  EXPECT_EQ(sylla32::VerifyWordCandidates(particle.head(), particle.last(), 0, ctx_.get()), 1);
  // The stripped 을 ends with its second distance at 100, which is 50 above its first and so past
  // the 30-point limit.
  EXPECT_EQ(particle.last()->distance2, 60 + 40);

  // 본 and 한 lose their final ㄴ; 하 has no final consonant to drop, which gives 0.
  EXPECT_EQ(sylla32::RelaxFinalSyllable(Code("본")), Code("보"));
  EXPECT_EQ(sylla32::RelaxFinalSyllable(Code("한")), Code("하"));
  EXPECT_EQ(sylla32::RelaxFinalSyllable(Code("하")), 0);

  // The retry restores the stem's end whole and leaves the chain as it was.
  Chain retried({{"공"}, {"부"}, {"한", "환"}});
  ResultChar* after = retried.last()->next;
  // 공부하다 is not in this dictionary, so the retry misses and must undo its change of 한 to 하 and the
  // added 다. The second reading 환 has to survive too, hence the check for a count of 2.
  sylla32::RetryWithHada(retried.head(), retried.last(), 3, ctx_.get());
  EXPECT_EQ(retried.last()->codes[0], Code("한"));
  EXPECT_EQ(retried.last()->candidateCount, 2);
  EXPECT_EQ(retried.last()->next, after);
  EXPECT_EQ(ctx_->scratchSyllable.next, nullptr);
}

TEST_F(WordVerification, NoDictionaryOrCharacters) {
  Chain word({{"학"}, {"교"}});
  // This call must come before Dictionary, which opens a dictionary in the same context.
  EXPECT_EQ(sylla32::VerifyWordCandidates(word.head(), word.last(), 0, ctx_.get()), kBadWord);
  Dictionary({"학교"});
  EXPECT_EQ(sylla32::VerifyWordCandidates(nullptr, word.last(), 0, ctx_.get()), kBadWord);
  EXPECT_EQ(sylla32::VerifyWordCandidates(word.head(), nullptr, 0, ctx_.get()), kBadWord);
}

#ifdef SYLLA32_PROGRAM_DIR
TEST_F(WordVerification, BuiltDictionaryPromotesKnownWords) {
  // The macro must be a string literal, since it is joined to the file name at compile time.
  ASSERT_EQ(sylla32::OpenWordDictionary(SYLLA32_PROGRAM_DIR "/Dedodezar.db", ctx_.get()), 0);
  Chain school({{"핵", "학"}, {"교"}});
  EXPECT_EQ(sylla32::VerifyWordCandidates(school.head(), school.last(), 0, ctx_.get()), 1);
  EXPECT_EQ(school.Firsts(), Euc("학교"));
  Chain study({{"곰", "공"}, {"부"}, {"한"}});
  // The retry as 공부하다 promotes 공 over 곰, yet the answer stays -1, so callers cannot take -1 to
  // mean an unchanged chain.
  EXPECT_EQ(sylla32::VerifyWordCandidates(study.head(), study.last(), 0, ctx_.get()), -1);
  EXPECT_EQ(study.Firsts(), Euc("공부한"));  // 공부하다 is a word
}
#endif

}  // namespace
