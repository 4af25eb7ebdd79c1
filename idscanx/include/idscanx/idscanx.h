// idscanx: the Chinese resident identity card reader. Five card exports, four
// JPEG / raw-image exports and the 476-byte result record. C calling
// convention, exported by name; the ordinal table lives in ordinals.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

// Keeps the symbol exported even when the library is built with hidden visibility.
#define IDSCANX_API __attribute__((visibility("default")))

extern "C" {

// Ten UTF-16LE fields without terminator; readers take exactly the stored
// number of units. Cleared by every card call.
struct IdCardResult {
  // Array sizes are capacities in 16-bit units: 210 units in all, so the lengths begin at byte
  // 420.
  uint16_t name[10];
  uint16_t sex[5];
  uint16_t nation[5];
  uint16_t birthYear[10];
  uint16_t birthMonth[5];
  uint16_t birthDay[5];
  uint16_t address[60];
  uint16_t number[25];
  uint16_t authority[60];
  uint16_t validity[25];
  // Units in use in the matching array; without a terminator this is how a reader finds the end.
  int32_t nameLen;
  int32_t sexLen;
  int32_t nationLen;
  int32_t birthYearLen;
  int32_t birthMonthLen;
  int32_t birthDayLen;
  int32_t addressLen;
  int32_t numberLen;
  int32_t authorityLen;
  int32_t validityLen;
  // Brings the record from 460 bytes to its fixed 476.
  int32_t reserved[4];
};

IDSCANX_API int TQOCR_IdScanXInit(const char* folder);
IDSCANX_API int TQOCR_IdScanX(const unsigned char* grey, int w, int h, int type, int left, int top,
                              int right, int bottom, IdCardResult* result);
IDSCANX_API void TQOCR_IdScanXExit();
IDSCANX_API int TQOCR_IDNumberRcg(const unsigned char* grey, int w, int h, int type, int left,
                                  int top, int right, int bottom, unsigned short* number,
                                  short* length);
IDSCANX_API int TQOCR_IdScanXBoth(const unsigned char* bgr, int w, int h, int type, int left,
                                  int top, int right, int bottom, int* side, IdCardResult* result);

// The JPEG calls that return a value give 1 for success and 0 for failure, unlike the card
// exports, whose success code is 0.
IDSCANX_API int JpegFileToRawFile(const char* jpegPath, const char* rawPath);
// On success the caller owns the pixels and releases them with JpegConvert_FreeImage. Rows are
// packed without padding and bits is 8 or 24.
IDSCANX_API int JpegConvert_ReadImageData(unsigned char** pixels, int* width, int* height,
                                          int* bits, const char* jpegPath);
// Writes the rectangle left..right, top..bottom, both ends included. stride counts pixels, not
// bytes, and the order left, right, top, bottom differs from the card calls.
IDSCANX_API int JpegConvert_WriteImageData(const char* jpegPath, const unsigned char* pixels,
                                           int stride, int height, int bits, int left, int right,
                                           int top, int bottom);
IDSCANX_API void JpegConvert_FreeImage(void* buffer);

}  // extern "C"

// Separately compiled callers read the record by offset, so a changed field order or size has to
// fail the build here. The ten name units, for example, put sex at byte 20.
static_assert(sizeof(IdCardResult) == 476);
static_assert(offsetof(IdCardResult, sex) == 20);
static_assert(offsetof(IdCardResult, nation) == 30);
static_assert(offsetof(IdCardResult, birthYear) == 40);
static_assert(offsetof(IdCardResult, birthMonth) == 60);
static_assert(offsetof(IdCardResult, birthDay) == 70);
static_assert(offsetof(IdCardResult, address) == 80);
static_assert(offsetof(IdCardResult, number) == 200);
static_assert(offsetof(IdCardResult, authority) == 250);
static_assert(offsetof(IdCardResult, validity) == 370);
static_assert(offsetof(IdCardResult, nameLen) == 420);
static_assert(offsetof(IdCardResult, validityLen) == 456);
static_assert(offsetof(IdCardResult, reserved) == 460);

// Return codes of the card exports.
namespace idscanx {
inline constexpr int kOk = 0;
inline constexpr int kErrEmptyCrop = -1001;
// Also returned by SelectLanguages when the requested languages are unknown or cannot be combined.
inline constexpr int kErrModelFile = -1002;
inline constexpr int kErrNoMemory = -1004;
inline constexpr int kErrBadArgument = -1005;
inline constexpr int kErrNotInitialised = -1006;
inline constexpr int kErrNoLanguageTable = -1007;
inline constexpr int kErrImageStep = -1008;
inline constexpr int kErrImageMemory = -1009;
inline constexpr int kErrNotColour = -1010;
inline constexpr int kErrWrongModel = -1100;
}  // namespace idscanx
