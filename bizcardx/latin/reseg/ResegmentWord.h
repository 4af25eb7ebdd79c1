// The re-segmentation of a doubtful word: which words go to it, which of
// their characters are cut again, and the new characters written back.
#pragma once

#include <cstdint>

#include "Records.h"
#include "post/CharSlot.h"

struct LatinRunContext;

// Word flags of the re-segmentation.
inline constexpr uint32_t kWordKnownWords = 0x100;    // read as word-list words: not re-cut
inline constexpr uint32_t kWordResegmented = 0x200;   // cut again
inline constexpr uint32_t kWordReadingChanged = 0x400;  // the new reading differs
inline constexpr uint32_t kWordExcluded = kWordInWordList;

// Room of the character buffer the search writes into.
inline constexpr int kResegmentBufferChars = 128;

// 1 when the word should be cut again. nextLineFirstWord is the first word of
// the next line when the word ends its line, else null; a line-end hyphen
// joins the two for the word-list test. May set 0x100 on both.
int Latin_NeedsResegmentation(LatinWordCand* word, LatinWordCand* nextLineFirstWord);

// Cuts the word again. slots holds at least as many slots as the word and its
// neighbours have characters. 1 when the word is good afterwards (or nothing
// was to be done), 0 when it stays poor.
int Latin_ResegmentWord(LatinRunContext& run, LatinWordCand* previousWord, LatinWordCand* word, LatinCharSlot* slots,
                        const uint8_t* lineImage, int lineWidth);

// Spreads 0x200 from the doubtful characters to their unreliable neighbours;
// 1 when the word holds no doubtful character.
int Latin_SpreadSuspectMarks(LatinWordCand* word);

// Writes the count characters of buffer back into the word (runs of records
// linked by sameWordNext are readings, the first one decides). 1 when the
// word is good.
int Latin_ApplyResegmentedWord(LatinWordCand* word, LatinChar* buffer, int count);

// The word's characters with the run's records put in place of the re-cut
// ones, appended to the chain of reading.
void Latin_MergeResegmentedChars(const LatinWordCand* word, const LatinChar* run, int runLength,
                                 LatinWordCand* reading);
