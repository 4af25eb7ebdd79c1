// The recorder's start parameters, laid out as the runtime reads them
// (288 bytes, no pointers).
#pragma once

#include <cstddef>
#include <cstdint>

struct VideoCaptureParams {
  char path[260] = {};     // output file, system code page, zero-filled
  int32_t audioDevice = -1;
  int32_t frameRate = 10;
  int32_t reserved268 = 2;
  int32_t width = 800;
  int32_t height = 600;
  int32_t reserved280 = 1;
  int32_t window = 0;
};
static_assert(sizeof(VideoCaptureParams) == 288);
static_assert(offsetof(VideoCaptureParams, audioDevice) == 260);
static_assert(offsetof(VideoCaptureParams, frameRate) == 264);
static_assert(offsetof(VideoCaptureParams, width) == 272);
static_assert(offsetof(VideoCaptureParams, height) == 276);
static_assert(offsetof(VideoCaptureParams, window) == 284);
