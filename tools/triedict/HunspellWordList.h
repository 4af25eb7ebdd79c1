// Turns the Korean hunspell dictionary (ko.dic with its ko.aff) into a word
// list for the trie builder: EUC-KR, one word per CR LF line.
#pragma once

#include <string>
#include <vector>

namespace triedict {

struct WordListStats {
  int entries = 0;        // entries of ko.dic
  int notStandalone = 0;  // dropped: forms the affix file allows only in compounds
  int notKsx1001 = 0;     // dropped: a letter outside KS X 1001's 2,350 syllables
  int length = 0;         // dropped: fewer than 2 or more than 5 syllables
  int verbs = 0;          // dropped: verbs and adjectives in 다 (other than noun + 하다)
  int duplicates = 0;     // dropped: the same word again
  int kept = 0;
};

// Composes a string of conjoining jamo into precomposed syllables (Unicode's
// Hangul syllable arithmetic); everything else passes through.
std::u16string ComposeHangul(const std::u16string& text);

// The words to keep, in ko.dic order, as EUC-KR strings. Empty with `error`
// set when a file cannot be read.
std::vector<std::string> SelectWords(const std::string& dicPath, const std::string& affPath,
                                     WordListStats& stats, std::string& error);

}  // namespace triedict
