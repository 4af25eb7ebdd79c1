// Whether a recognised word is English: the word list, then the word's stem.
#pragma once

// 1 when the word or its stem is in the loaded English word list, else -1.
int Latin_IsKnownWord(const char* word, int length);
