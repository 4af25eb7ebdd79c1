// Public interface of the business-card engine: seven plain exports, the
// callback shapes, the result codes and the field record handed back.
#pragma once

#include <cstddef>
#include <cstdint>

#define BIZCARDX_API __attribute__((visibility("default")))

extern "C" {

// Cancel callback: non-zero means stop. Progress callback: percent done.
typedef int32_t (*OcrCancelProc)();
typedef void (*OcrProgressProc)(int32_t percent);

// One field found on a card: box, field type 0..16, UTF-16LE text and one
// class letter per character.
struct CardField {
  int16_t left;
  int16_t top;
  int16_t right;
  int16_t bottom;
  int32_t type;
  int32_t reserved;
  uint8_t text[512];
  uint8_t classes[256];
};

// The rectangle of Card50_RecogniseBlockN, passed by value as two 32-bit
// words: left | top << 16 and right | bottom << 16.
struct CardBlockRect {
  uint32_t leftTop;
  uint32_t rightBottom;
};

BIZCARDX_API int32_t Card50_Initialize(const char* directory, OcrCancelProc cancel,
                                       OcrProgressProc progress, void* word4, void* word5);
BIZCARDX_API int32_t Card50_UnInitialize();
BIZCARDX_API int32_t Card50_SetLang(int32_t language);
BIZCARDX_API int32_t Card50_RecogniseSingleCardN(CardField* fields, uint16_t* count,
                                                 uint8_t** outImage, uint16_t* outWidth,
                                                 uint16_t* outHeight, int32_t* angle,
                                                 float* scale, uint8_t* image, int32_t width,
                                                 int32_t height, int32_t format);
BIZCARDX_API int32_t Card50_RecogniseBlockN(CardField* fields, uint16_t* count,
                                            uint8_t* image, int32_t width, int32_t height,
                                            int32_t format, CardBlockRect rect);
BIZCARDX_API void Card50_FreeImage(uint8_t* image);
BIZCARDX_API const char* Card50_GetVersion();

}  // extern "C"

static_assert(sizeof(CardField) == 784);
static_assert(offsetof(CardField, type) == 8 && offsetof(CardField, reserved) == 12);
static_assert(offsetof(CardField, text) == 16 && offsetof(CardField, classes) == 528);
static_assert(sizeof(CardBlockRect) == 8);

constexpr CardBlockRect CardBlockRectOf(int16_t left, int16_t top, int16_t right,
                                        int16_t bottom) {
  return {static_cast<uint16_t>(left) | (static_cast<uint32_t>(static_cast<uint16_t>(top)) << 16),
          static_cast<uint16_t>(right) |
              (static_cast<uint32_t>(static_cast<uint16_t>(bottom)) << 16)};
}

// Result codes (0 is success).
inline constexpr int32_t kCardNoMemory = static_cast<int32_t>(0x80000001);
inline constexpr int32_t kCardBadArgument = static_cast<int32_t>(0x80000002);
inline constexpr int32_t kCardUnsupported = static_cast<int32_t>(0x80000005);
inline constexpr int32_t kCardBadLanguage = static_cast<int32_t>(0x80000007);
inline constexpr int32_t kCardModelMissing = static_cast<int32_t>(0x80000012);
inline constexpr int32_t kCardNoCharacter = static_cast<int32_t>(0x80000014);
inline constexpr int32_t kCardCancelled = static_cast<int32_t>(0x80000015);

// The records the caller's array must hold.
inline constexpr int kCardMaxFields = 36;

// The library was once bound by ordinal; ELF exports by name, and this table
// keeps the ordinals for callers that index by them.
struct CardExportOrdinal {
  int ordinal;
  const char* name;
};
inline constexpr CardExportOrdinal kCard50Ordinals[7] = {
    {1, "Card50_Initialize"},           {2, "Card50_UnInitialize"},
    {3, "Card50_SetLang"},              {4, "Card50_RecogniseSingleCardN"},
    {5, "Card50_RecogniseBlockN"},      {6, "Card50_FreeImage"},
    {7, "Card50_GetVersion"}};
