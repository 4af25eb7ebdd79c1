// The caller's image in and out: conversion to grey, the turned output image
// and the field texts from GBK to UTF-16.
#pragma once

#include <cstdint>

#include "bizcardx/Card50.h"

// Grey image of the caller's image: format 1 shares the caller's buffer,
// formats 2 to 4 make a new one (malloc). A null image, a side below 1 or
// more pixels than the decoded-size limit: 0x80000002; another format:
// 0x80000005.
int32_t Card_ConvertInput(uint8_t* image, int16_t width, int16_t height, int32_t format,
                          uint8_t** grey, int16_t* greyWidth, int16_t* greyHeight);

int32_t Card_RotateGreyOutput(const uint8_t* image, int width, int height, int32_t angle,
                              uint8_t** out, uint16_t* outWidth, uint16_t* outHeight);
int32_t Card_RotateColourOutput(const uint8_t* image, int width, int height, int32_t angle,
                                uint8_t** out, uint16_t* outWidth, uint16_t* outHeight);
int32_t Card_RotatePaddedGreyOutput(const uint8_t* image, int width, int height, int32_t angle,
                                    uint8_t** out, uint16_t* outWidth, uint16_t* outHeight);
int32_t Card_RotatePaddedColourOutput(const uint8_t* image, int width, int height, int32_t angle,
                                      uint8_t** out, uint16_t* outWidth, uint16_t* outHeight);
// The caller's image turned by angle (radians x 65536). Formats 1 and 2 with
// an angle of at most half a degree return the caller's pointer; any new
// image is registered as the engine's, for Card50_FreeImage.
int32_t Card_MakeOutputImage(uint8_t* image, int width, int height, int32_t format, int32_t angle,
                             uint8_t** out, uint16_t* outWidth, uint16_t* outHeight);

// Remembers and forgets images handed out to callers.
void Card_RegisterOutputImage(uint8_t* image);
bool Card_ReleaseOutputImage(uint8_t* image);

// Converts the GBK texts of the first count records to UTF-16LE in place.
void Card_FieldsToUtf16(CardField* fields, int count);
