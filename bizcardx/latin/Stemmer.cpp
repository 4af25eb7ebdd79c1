/*
 * Stems a lower-case word in place, inside the caller's destination buffer. The entry function
 * copies the word there, wraps it in a StemmerState and runs the steps in a fixed order, the later
 * ones relying on what the earlier ones left at the word's end. A suffix test that matches sets j
 * to the letter before the suffix; the measure, the vowel test and the replacement then work from
 * that j, so they must follow a match or an explicit setting of j. k moves whenever the end of the
 * word does.
 */
#include "Stemmer.h"

#include <cstring>
#include <initializer_list>

namespace {

class Stemmer {
 public:
  explicit Stemmer(StemmerState& s) : s_(s) {}

  int Run() {
    if (s_.k <= 1) return s_.k;
    Step1ab();
    // Step1ab can leave a single letter ("ies" becomes "i"), and Step2 and Step4 read the letter
    // before the last, which would then lie before the buffer.
    if (s_.k > 0) {
      Step1c();
      Step2();
      Step3();
      Step4();
      Step5();
    }
    return s_.k;
  }

 private:
  char* b() const { return s_.b; }

  bool Cons(int i) const {
    switch (b()[i]) {
      case 'a':
      case 'e':
      case 'i':
      case 'o':
      case 'u':
        return false;
      case 'y':
        // A 'y' is a consonant at the start or after a vowel ("toy"), and a vowel after a
        // consonant ("sky").
        return i == 0 ? true : !Cons(i - 1);
      default:
        return true;
    }
  }

  // Vowel-consonant sequences in letters 0..j.
  int M() const {
    // Leading consonants are skipped, then each run of vowels counts once a consonant follows it;
    // closing vowels add nothing. "tree" gives 0, "trouble" 1, "oaten" 2. With j at -1 the result
    // is 0.
    int n = 0, i = 0;
    const int j = s_.j;
    for (;;) {
      if (i > j) return n;
      if (!Cons(i)) break;
      ++i;
    }
    ++i;
    for (;;) {
      for (;;) {
        if (i > j) return n;
        if (Cons(i)) break;
        ++i;
      }
      ++i;
      ++n;
      for (;;) {
        if (i > j) return n;
        if (!Cons(i)) break;
        ++i;
      }
      ++i;
    }
  }

  bool VowelInStem() const {
    for (int i = 0; i <= s_.j; ++i)
      if (!Cons(i)) return true;
    return false;
  }

  bool DoubleC(int i) const { return i >= 1 && b()[i] == b()[i - 1] && Cons(i); }

  // Consonant, vowel, consonant ending at i: the shape of a short stem that takes or keeps a final
  // 'e'.
  bool Cvc(int i) const {
    if (i < 2 || !Cons(i) || Cons(i - 1) || !Cons(i - 2)) return false;
    const char c = b()[i];
    return c != 'w' && c != 'x' && c != 'y';
  }

  // j changes on a match alone, so it survives failed tests, which Step1ab relies on. It becomes
  // -1 when the suffix is the whole word.
  bool Ends(const char* suffix) {
    const int len = static_cast<int>(std::strlen(suffix));
    if (len > s_.k + 1) return false;
    if (std::memcmp(b() + s_.k - len + 1, suffix, static_cast<size_t>(len)) != 0) return false;
    s_.j = s_.k - len;
    return true;
  }

  // Writes no NUL; Latin_StemWord adds it at the end. No replacement takes more letters than have
  // been removed by then, so the word never outgrows its first length.
  void SetTo(const char* s) {
    const int len = static_cast<int>(std::strlen(s));
    std::memcpy(b() + s_.j + 1, s, static_cast<size_t>(len));
    s_.k = s_.j + len;
  }

  void R(const char* s) {
    if (M() > 0) SetTo(s);
  }

  struct Rule {
    const char* suffix;
    const char* replacement;
  };

  // The first rule whose suffix matches is applied through R.
  template <size_t N>
  void FirstOf(const Rule (&rules)[N]) {
    // The search stops at the first match even if R changes nothing, so a longer suffix must stand
    // before one it contains. "relational" becomes "relate", but "rational" matches "ational" with
    // the stem "r" of measure 0 and stays whole, without a try at "tional".
    for (const Rule& r : rules)
      if (Ends(r.suffix)) {
        R(r.replacement);
        return;
      }
  }

  void Step1ab() {
    if (b()[s_.k] == 's') {
      if (Ends("sses"))
        s_.k -= 2;
      else if (Ends("ies"))
        SetTo("i");
      else if (b()[s_.k - 1] != 's')
        --s_.k;
    }
    // Tested before "ed" so that a word such as "feed", whose stem measures 0, isn't cut to "fe";
    // "agreed" becomes "agree".
    if (Ends("eed")) {
      if (M() > 0) --s_.k;
    } else if ((Ends("ed") || Ends("ing")) && VowelInStem()) {
      // From here j equals k, and the failed tests below leave it so; SetTo("e") therefore
      // appends. "filing" becomes "fil", then "file", while "hopping" loses one 'p' and "falling"
      // keeps both 'l's.
      s_.k = s_.j;
      if (Ends("at"))
        SetTo("ate");
      else if (Ends("bl"))
        SetTo("ble");
      else if (Ends("iz"))
        SetTo("ize");
      else if (DoubleC(s_.k)) {
        const char c = b()[s_.k];
        if (c != 'l' && c != 's' && c != 'z') --s_.k;
      } else if (M() == 1 && Cvc(s_.k)) {
        SetTo("e");
      }
    }
  }

  void Step1c() {
    if (Ends("y") && VowelInStem()) b()[s_.k] = 'i';
  }

  // Needs Step1c first: endings such as "enci" are spelled with the 'i' it puts for 'y'. The
  // letter before the last merely selects which suffixes are worth testing.
  void Step2() {
    switch (b()[s_.k - 1]) {
      case 'a': {
        static constexpr Rule r[] = {{"ational", "ate"}, {"tional", "tion"}};
        FirstOf(r);
        break;
      }
      case 'c': {
        static constexpr Rule r[] = {{"enci", "ence"}, {"anci", "ance"}};
        FirstOf(r);
        break;
      }
      case 'e': {
        static constexpr Rule r[] = {{"izer", "ize"}};
        FirstOf(r);
        break;
      }
      case 'l': {
        static constexpr Rule r[] = {
            {"bli", "ble"}, {"alli", "al"}, {"entli", "ent"}, {"eli", "e"}, {"ousli", "ous"}};
        FirstOf(r);
        break;
      }
      case 'o': {
        static constexpr Rule r[] = {{"ization", "ize"}, {"ation", "ate"}, {"ator", "ate"}};
        FirstOf(r);
        break;
      }
      case 's': {
        static constexpr Rule r[] = {
            {"alism", "al"}, {"iveness", "ive"}, {"fulness", "ful"}, {"ousness", "ous"}};
        FirstOf(r);
        break;
      }
      case 't': {
        static constexpr Rule r[] = {{"aliti", "al"}, {"iviti", "ive"}, {"biliti", "ble"}};
        FirstOf(r);
        break;
      }
      case 'g': {
        static constexpr Rule r[] = {{"logi", "log"}};
        FirstOf(r);
        break;
      }
      default:
        break;
    }
  }

  // Works on what Step2 left: "hopefulness" is "hopeful" by now and becomes "hope" here.
  void Step3() {
    switch (b()[s_.k]) {
      case 'e': {
        static constexpr Rule r[] = {{"icate", "ic"}, {"ative", ""}, {"alize", "al"}};
        FirstOf(r);
        break;
      }
      case 'i': {
        static constexpr Rule r[] = {{"iciti", "ic"}};
        FirstOf(r);
        break;
      }
      case 'l': {
        static constexpr Rule r[] = {{"ical", "ic"}, {"ful", ""}};
        FirstOf(r);
        break;
      }
      case 's': {
        static constexpr Rule r[] = {{"ness", ""}};
        FirstOf(r);
        break;
      }
      default:
        break;
    }
  }

  bool AnyEnds(std::initializer_list<const char*> suffixes) {
    for (const char* s : suffixes)
      if (Ends(s)) return true;
    return false;
  }

  void Step4() {
    bool found = false;
    switch (b()[s_.k - 1]) {
      case 'a': found = AnyEnds({"al"}); break;
      case 'c': found = AnyEnds({"ance", "ence"}); break;
      case 'e': found = AnyEnds({"er"}); break;
      case 'i': found = AnyEnds({"ic"}); break;
      case 'l': found = AnyEnds({"able", "ible"}); break;
      // "ement" and "ment" come before "ent" since the first match fixes j. "element" thus keeps
      // its ending: the stem "el" measures only 1.
      case 'n': found = AnyEnds({"ant", "ement", "ment", "ent"}); break;
      case 'o':
        // "ion" goes only after 's' or 't' ("adoption" gives "adopt"); j is -1 when the word is
        // "ion" itself.
        found = (Ends("ion") && s_.j >= 0 && (b()[s_.j] == 's' || b()[s_.j] == 't')) || Ends("ou");
        break;
      case 's': found = AnyEnds({"ism"}); break;
      case 't': found = AnyEnds({"ate", "iti"}); break;
      case 'u': found = AnyEnds({"ous"}); break;
      case 'v': found = AnyEnds({"ive"}); break;
      case 'z': found = AnyEnds({"ize"}); break;
      default: break;
    }
    if (found && M() > 1) s_.k = s_.j;
  }

  void Step5() {
    // The measure now covers the whole word. j isn't moved when the 'e' goes, which does no harm,
    // as a closing vowel adds nothing to the measure.
    s_.j = s_.k;
    if (b()[s_.k] == 'e') {
      const int a = M();
      if (a > 1 || (a == 1 && !Cvc(s_.k - 1))) --s_.k;
    }
    if (b()[s_.k] == 'l' && DoubleC(s_.k) && M() > 1) --s_.k;
  }

  StemmerState& s_;
};

}  // namespace

int Latin_StemWord(const char* source, char* destination, int length, int* newLength) {
  // A null destination, or a null source with a positive length, also gives -1; the destination is
  // left untouched.
  if (length < 0 || destination == nullptr || (source == nullptr && length > 0)) {
    if (newLength != nullptr) *newLength = -1;
    return -1;
  }
  // memmove, so source and destination may overlap or be the same buffer.
  if (length > 0) std::memmove(destination, source, static_cast<size_t>(length));
  StemmerState state{destination, length - 1, 0};
  const int stemLength = length <= 2 ? length : Stemmer(state).Run() + 1;
  destination[stemLength] = 0;
  if (newLength != nullptr) *newLength = stemLength;
  return stemLength;
}
