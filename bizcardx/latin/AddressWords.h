// Whether a recognised word is an e-mail or web address.
#pragma once

#include "Records.h"

// 1 when the word holds an '@' or a "://", starts with "www" or has a stop
// between two letters; else 0.
int Latin_IsAddressWord(const LatinWordCand* word);
