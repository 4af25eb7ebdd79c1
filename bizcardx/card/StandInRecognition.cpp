// Stand-ins for line recognition and the Latin dictionaries, kept until the
// recognisers themselves are built: the recogniser reads nothing and the
// loader only checks its arguments.
#include <cstdlib>

#include "card/Card50.h"
#include "card/EngineState.h"
#include "card/RecognitionSeam.h"

int32_t Card_RecogniseLines(CharBuffer* result, uint8_t* orientation, int width, int height,
                            LineImage* lines, int count) {
  if (orientation != nullptr) *orientation = 255;
  if (result == nullptr || lines == nullptr || count < 1) return kCardBadArgument;
  Card_CardScript = Card_ScriptMode == 0 ? 255 : Card_ScriptMode;
  if (int32_t rc = Card_Progress(60); rc != 0) return rc;
  if (int32_t rc = Card_Progress(90); rc != 0) return rc;
  return kCardNoCharacter;
}

void Card_FreeCharBuffer(CharBuffer* result) {
  if (result == nullptr) return;
  std::free(result->codes);
  std::free(result->classes);
  std::free(result->chars);
  result->codes = nullptr;
  result->classes = nullptr;
  result->chars = nullptr;
  result->count = 0;
}

int32_t Card_LoadLatinDictionaries(const char* directory, LatinLangDesc request) {
  if (directory == nullptr || request.count < 0 || request.count >= 3) return 1;
  return 0;
}

void Card_FreeLatinDictionaries() {}
