// The release marker: a card holding the engine's test number as its mobile
// gets the release banner as record 0.
#pragma once

#include "bizcardx/Card50.h"

// Twelve zeros: no real mobile number, so no real card is ever marked.
inline constexpr const char* kReleaseTestNumber = "000000000000";

void Card_ApplyReleaseMarker(CardField* fields, int count);
// The banner's GBK bytes (28).
const char* Card_ReleaseBanner();
