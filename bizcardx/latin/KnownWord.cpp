#include "KnownWord.h"

#include "Dictionaries.h"
#include "Stemmer.h"
#include "WordTrie.h"

int Latin_IsKnownWord(const char* word, int length) {
  if (length < 0) return -1;
  const int found = Latin_TrieContains(latinWordTrie.get(), word, length);
  if (found != -1) return found;
  // A word too long for the stem buffer was looked up as it stands.
  char stem[256];
  if (length >= static_cast<int>(sizeof stem)) return -1;
  int stemLength = 0;
  Latin_StemWord(word, stem, length, &stemLength);
  return Latin_TrieContains(latinWordTrie.get(), stem, stemLength);
}
