// The card engines the card calls drive: four calls of bizcardx and three of
// idscanx, reached through one table so that tests can script them. The
// table starts out holding the linked libraries.
#pragma once

#include <cstdint>

#include "bizcardx/Card50.h"
#include "idscanx/idscanx.h"

namespace ocr {

struct CardEngineTable {
  int32_t (*cardInitialize)(const char* folder, OcrCancelProc cancel, OcrProgressProc progress,
                            void* word4, void* word5);
  int32_t (*cardRecognise)(CardField* fields, uint16_t* count, uint8_t** outImage,
                           uint16_t* outWidth, uint16_t* outHeight, int32_t* angle, float* scale,
                           uint8_t* image, int32_t width, int32_t height, int32_t format);
  void (*cardFreeImage)(uint8_t* image);
  int32_t (*cardUnInitialize)();
  int (*idInit)(const char* folder);
  int (*idBoth)(const unsigned char* bgr, int width, int height, int type, int left, int top,
                int right, int bottom, int* side, IdCardResult* result);
  void (*idExit)();
};

// The linked libraries.
const CardEngineTable& LinkedCardEngines();
// The table in use; assign to it to replace the engines.
CardEngineTable& CardEngines();

}  // namespace ocr
