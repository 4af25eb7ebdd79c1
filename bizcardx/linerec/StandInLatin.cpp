// Stand-in for the Latin dictionaries, kept until the Latin recogniser is
// built: the loader only checks its arguments.
#include "card/RecognitionSeam.h"

int32_t Card_LoadLatinDictionaries(const char* directory, LatinLangDesc request) {
  if (directory == nullptr || request.count < 0 || request.count >= 3) return 1;
  return 0;
}

void Card_FreeLatinDictionaries() {}
