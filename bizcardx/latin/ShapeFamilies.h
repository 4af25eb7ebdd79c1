// The shape families of the Latin 8-bit codes as loaded (LetterClasses.cpp
// builds them); a run reads and repoints its own copy (PassState.h).
#pragma once

#include <cstdint>

extern uint8_t Latin_ShapeFamily[256];
