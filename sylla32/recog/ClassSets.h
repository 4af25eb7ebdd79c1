// Class-set tests of the candidate rules; each returns 0 or 1. Codes are
// class codes, except IsHangulSyllableCode, which takes a result code (lead
// byte in the low 8 bits).
#pragma once

#include <cstdint>

namespace sylla32 {

int IsHangulSyllableCode(uint16_t code);
int IsSmallMarkClass(int cls);
int IsJamoLikeClass(int cls);
int IsClassCheo(int cls);  // 처
int IsClassChe(int cls);   // 체
int IsNumeralClass(int cls);
int IsSmallPunctClass(int cls);

}  // namespace sylla32
