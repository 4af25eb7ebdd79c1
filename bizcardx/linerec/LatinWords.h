// Latin words of a line read by the Chinese pass: the stretches spotted for
// the Latin recogniser, their re-reading (with hanzi it missed read back by
// the Chinese recogniser), and the merge of both readings into the card
// buffer.
#pragma once

#include <cstdint>

#include "LineRecogniser.h"
#include "LineRecognition.h"

inline constexpr int kSpanRoom = 20;
inline constexpr int kLatinBufferRoom = 256;

// Code-word markers of the line pass (high byte; the low byte stays).
inline constexpr uint16_t kWordMarker = 0xF000;
inline constexpr uint16_t kUnitMarker = 0xE000;
inline constexpr uint16_t kStretchMarker = 0x0F00;
inline constexpr uint16_t kPlaceholderWord = 0xFFFF;

// One stretch of one text row, in line-bitmap coordinates.
struct LatinWordSpan {
  int16_t top, left, right, bottom;
  uint16_t flags;  // the first character's flags byte
  uint8_t row;
  uint8_t firstIndex, lastIndex;  // in the row, inclusive
  int16_t latinFirst;             // in the Latin buffer, -1 unread
  int16_t latinCount;
  int16_t pitch;        // the row's typical hanzi width, -1 unmeasured
  int16_t hanziHeight;  // -1 unmeasured
};
static_assert(sizeof(LatinWordSpan) == 22);

// The Latin recogniser as the re-reading calls it, so tests can script
// result chains.
struct LatinReaderTable {
  decltype(&Latin_RecogniseLine) recogniseLine;
};
LatinReaderTable& Card_LatinReaders();
LatinReaderTable Card_DefaultLatinReaders();

// Optional observer of a line's spans before the merge and of each reading
// the merge weighs (chinese: 1 when the Chinese reading was kept).
struct LatinWordObserver {
  void (*spansRead)(const CharBuffer* work, const CharBuffer* latin, const LatinWordSpan* spans,
                    int count);
  void (*decided)(int row, int chineseIndex, int latinIndex, int latinCount, int chinese);
};
LatinWordObserver& Card_LatinWordObserver();

// Word spotting.
// Script: the line recognition's language word (16: every row is a word).
int32_t Card_FindLatinWords(LatinWordSpan* spans, int* count, CharBuffer* work, int vertical, int32_t script);
int Card_RowHanziHeight(const CharRecord* records, const uint8_t* codes, const uint8_t* marks, int n);
int32_t Card_RowHanziPitch(int* pitch, const CharRecord* records, const uint8_t* codes,
                           const uint8_t* marks, int n, int hanziHeight);
int Card_SpotWordsInRow(LatinWordSpan* spans, int spansSoFar, CharRecord* records,
                        const uint8_t* codes, const uint8_t* marks, int n, int hanziHeight, int pitch,
                        int vertical);
void Card_MarkUnitWords(CharRecord* records, const uint8_t* codes, int n);

// Re-reading.
int Card_AppendLatinWord(const CharBuffer* work, CharBuffer* latin, LatinWordSpan* span,
                         const LatinLineResult* result, char direction);
void Card_SplitWordAtGaps(CharRecord* records, int n);
// Digits whose strokes came apart in the line bitmap (`bits`, packed rows
// of `length` pixels), among the n characters a span appended from `first`
// (the last ones of the buffer): a bowl read 'o', 'O' or '0' under a bar of
// its own at the digits' top beside a digit is a 5, and a small mark at the
// digits' top between two digits, touching the next one, is a loose part of
// it and goes. Returns the characters left.
int Card_MendLooseDigitParts(CharBuffer* latin, int first, int n, const uint8_t* bits, int length,
                             int thickness);
// Words among the n characters from `first` of two or more characters,
// all digits or letters drawn like digits (o and O like 0, i, l and I like
// 1), at least one a digit, the next or last word such a number or, for the
// first word, the span after a phone label: a number
// the Latin recogniser read partly as letters, read as digits ("iooo8o" is
// 100080, "io 0080" 10 0080, "(oio) 6543" (010) 6543: a word's brackets
// are not its figures; a bracket inside them no taller than a figure is
// a 1, "(0)0(" (010)).
void Card_ReadDigitWords(CharBuffer* latin, int first, int n, bool afterPhoneLabel);
// A word of figures among the n characters from `first` led by one or two
// marks lower than the figures and clear of their top, taller than a
// hyphen, read as a plus sign's cross (F, E, T, t, f, '*', '-'): one '+'
// over their boxes ("F86" is +86). Returns the characters left.
int Card_ReadPlusSigns(CharBuffer* latin, int first, int n);
// The letters of the n characters from `first`, piece by piece between
// figures, marks and word ends wider than the gaps inside words, checked
// against the English word list: a piece of four or more not listed takes
// the look-alike change that lists it ('$' for S, '!' and '|' for l, i and
// l for each other, rn for m, vv for w); an 'r' and 'n' the Latin
// recogniser split from one box join into the 'm' they were unless the
// split spells a listed word; a comma inside a word goes when the letters
// without it spell one. In an e-mail or web address (an '@', or "www."
// first) every 'I' is an 'l'. Returns the characters left.
int Card_RepairLatinWords(CharBuffer* latin, int first, int n);
int Card_FindUnreadRun(LatinWordSpan* stretches, const uint8_t* codes, const uint8_t* marks,
                       CharRecord* records, int n);
int Card_FindHanziStretches(CharRecord* records, const uint8_t* codes, const uint8_t* marks, int n,
                            LatinWordSpan* stretches, int base);
// counts: digits, letters, others, then the same not marked 'D'.
int Card_CountCharKinds(int* counts, const CharRecord* records, const uint8_t* marks,
                        const uint8_t* codes, int n);
// The word (n characters from index word of latin) with the hanzi read over
// its stretches: its new length, or 0x80000014 when the card buffer's free
// room, where it is built, runs out.
int32_t Card_MergeHanziIntoWord(CharBuffer* card, CharBuffer* latin, int word, int n,
                                const CharBuffer* hanzi, const LatinWordSpan* stretches, int k);

// The merge.
int32_t Card_MergeLineIntoCard(CharBuffer* card, const CharBuffer* work, const CharBuffer* latin,
                               const LatinWordSpan* spans, int spanCount);
