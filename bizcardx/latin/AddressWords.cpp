/*
 * Spells the word from the first candidate of each character and searches the text for address
 * marks; characters without a candidate or outside ASCII become '?', which fits none of the tests.
 */
#include "AddressWords.h"

#include <cctype>
#include <string>

int Latin_IsAddressWord(const LatinWordCand* word) {
  std::string s;
  for (const LatinChar* c = word->chars.get(); c != nullptr; c = c->next.get())
    s += static_cast<char>(c->count > 0 && c->codes[0] < 128 ? c->codes[0] : '?');
  if (s.find('@') != std::string::npos || s.find("://") != std::string::npos) return 1;
  auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
  if (s.size() >= 3 && std::tolower(s[0]) == 'w' && std::tolower(s[1]) == 'w' && std::tolower(s[2]) == 'w') return 1;
  for (size_t i = 1; i + 1 < s.size(); ++i)
    if (s[i] == '.' && letter(s[i - 1]) && letter(s[i + 1])) return 1;
  return 0;
}
