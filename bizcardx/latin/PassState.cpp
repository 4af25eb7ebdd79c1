#include "PassState.h"

LatinZoneGuess Latin_CurrentLineMetrics = {-2, -2, -2, -2, 0};
LatinPassState Latin_PassState{};
uint8_t& Latin_WordCaseStyle = Latin_PassState.wordCaseStyle;

void Latin_ResetLineMetrics(LatinZoneGuess* guess) {
  guess->upperLine = guess->meanLine = guess->baseLine = guess->descLine = -2;
}
