// Digits inside Chinese lines: in a row that holds hanzi, Latin-height marks
// between two digits, or running up to an address unit (号 楼 室 房 单元 栋
// 幢 层), read as digits: a digit among the mark's own candidates first,
// else the digit the mark's shape stands for (O o Q ○ 〇 as 0, l I i | ! ]
// [ as 1, Z z as 2, S s as 5, b G as 6, B as 8, g q as 9); so does a mark
// like a 1 at either end of a run of digits. In a row without hanzi only a mark like
// a 1 between two digits reads as one. The card engine and the ID-card
// engine share it.
#pragma once

#include <cstdint>

struct LineMark {
  char16_t value;  // the character read
  char16_t digit;  // a digit among its other candidates ('0'..'9'), 0 when none
  int height;      // ink height
  int row;         // the marks of one row follow each other
};

// Rewrites `value` of the marks that read as digits; returns how many.
int ReadDigitRuns(LineMark* marks, int n);
