// The working records of the field stage: the per-call context with every
// character and one FieldLine per text line, and the output stage's work
// record. Characters are two bytes: a GBK pair (lead 0x80 or above, trail not
// 0), or a single byte followed by 0 or by itself.
#pragma once

#include <cstdint>
#include <vector>

#include "Bilevel.h"
#include "RecognitionSeam.h"
#include "bizcardx/Card50.h"

inline constexpr int kFieldTypes = 17;
inline constexpr int kContextChars = 1024;
inline constexpr int kMaxBuiltLines = 36;
inline constexpr int kSpareLines = 6;
inline constexpr int kSpacedTextCodes = 256;  // at most 255 codes and the 0
inline constexpr int kMaxGaps = 127;
inline constexpr int kMaxRecordChars = 255;

// Field-stage flags of a character record.
inline constexpr uint8_t kCharNoiseLine = 0x20;
inline constexpr uint8_t kCharNoSplit = 0x40;

enum FieldType : int {
  kFieldName = 0, kFieldTitle, kFieldDegree, kFieldDepartment, kFieldCompany, kFieldAddress,
  kFieldPostcode, kFieldMailbox, kFieldPhone, kFieldHomePhone, kFieldFax, kFieldMobile,
  kFieldEmail, kFieldWeb, kFieldMessenger, kFieldNumber, kFieldOther
};

struct CharBox {
  int16_t top, left, width, height, mark;
};

struct FieldLine {
  int16_t keyScore[kFieldTypes];
  int16_t hitScoreSum[kFieldTypes];
  int16_t contextScore[kFieldTypes];
  int16_t keyLength[kFieldTypes];
  uint16_t spacedText[kSpacedTextCodes];
  // [0] -1, [1..gapCount] space positions, [gapCount + 1] spaced length.
  int16_t gapTable[kMaxGaps + 2];
  int16_t keyEnd[kFieldTypes];
  int16_t hitCount[kFieldTypes];
  int16_t hitScore[kFieldTypes][8];
  int16_t hitStart[kFieldTypes][8];
  int16_t hitEnd[kFieldTypes][8];
  uint8_t hitLength[kFieldTypes][8];
  uint8_t hitWeight[kFieldTypes][8];
  CardBox box;  // inclusive pixels
  int16_t neighbours[4][4];  // left, right, above, below; -1 empty
  int16_t neighbourCount[4];
  const uint8_t* text;  // first code in the context's codes
  int16_t type;
  int16_t lineMark;
  int16_t candidates[kFieldTypes];
  int16_t candidateCount;
  int16_t firstChar;
  int16_t charCount;
  int16_t gapCount;
  int16_t wideCount;
  int16_t letterCount;
  int16_t digitCount;
  int16_t doubtfulCount;
  int16_t textHeight;
  int16_t linkedLine;
  uint8_t vertical;
  uint8_t chineseLine;
  uint8_t splitState;
};

struct FieldContext {
  CardBox cardRect;
  CharBox charBoxes[kContextChars];
  int16_t typeCountChinese[kFieldTypes];
  int16_t typeCountLatin[kFieldTypes];
  uint8_t codes[2 * kContextChars];
  uint8_t altCodes[2 * kContextChars];
  uint8_t classes[kContextChars];
  std::vector<FieldLine> lines;  // lineCount + 6 records once built
  int16_t charCount;
  int16_t lineCount;
  int16_t builtLineCount;
  int16_t splitCount;
  int16_t splitSources[kSpareLines];  // line each spare record was split from
  int16_t typicalHeight;
  int16_t imageWidth;
  int16_t imageHeight;
  uint8_t verticalMode;  // 0 none vertical, 1 all, 2 some
  uint8_t chineseCard;
  bool traditional;  // language 1: the output takes altCodes
};

// Work record of the output stage; text and classes point into the
// caller's CardField of the same slot. While a record is finished its text
// holds two bytes per character (first byte 0x02: deleted).
struct FieldRecord {
  CardBox box;
  int32_t type;
  uint8_t* text;
  uint8_t* classes;
  CharBox charBoxes[256];
  uint8_t pieceCount;
  CardBox pieces[36];
  uint8_t vertical;
};

// Codes of the text the output and number stages read: altCodes for
// language 1 (traditional forms), else codes.
const uint8_t* Field_OutputCodes(const FieldContext& ctx);
