// The main model file "TQCardreader.db": eight recogniser sections at fixed
// offsets, then the field model; and the Latin dictionary name table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "RecognitionSeam.h"

inline constexpr const char* kCardModelFileName = "TQCardreader.db";
inline constexpr size_t kCardSectionOffsets[8] = {0,        0x981C,   0x2181C,  0x151B9C,
                                                  0x156B9C, 0x15C81C, 0x16C41C, 0x17C01C};
inline constexpr size_t kFieldModelOffset = 0x17E72C;
// The field model's header: 212 little-endian words.
inline constexpr size_t kFieldModelHeaderBytes = 212 * 4;

// Section pointers into ModelBlock, set by Card_BindModelSections.
extern const uint8_t* Card_ModelSections[8];

// Points the eight sections into ModelBlock; returns the field model's
// offset. Checks nothing.
int Card_BindModelSections();
void Card_ClearModelSections();
// Changes whenever the sections are bound or cleared: what is derived from
// a model is keyed by it, since a model loaded later may lie at the address
// of one freed before.
uint32_t Card_ModelGeneration();

// Dictionary file names, 64-byte slots indexed by code - 99 (codes 99..113).
inline constexpr int kFirstDictionaryCode = 99;
extern const char kDictionaryNames[15][64];
// Name of a dictionary code, or null outside 99..113.
const char* Card_DictionaryName(int code);

// The request for the language word: codes 17..26 ask for dictionary
// code language + 85 from directory. False when directory does not fit a
// 256-byte folder slot.
bool Card_BuildLatinLangDesc(int32_t language, const char* directory, LatinLangDesc* out);
