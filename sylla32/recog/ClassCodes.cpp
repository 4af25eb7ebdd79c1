/*
 * Builds the lead and trail byte tables at compile time and answers lookups from them. Hangul and
 * hanja follow from row arithmetic, symbols from a list of pairs, and digits, letters and jamo
 * from simple offsets. The two lookup functions check the code's range, whereas users of the raw
 * tables must keep their index within 8192 themselves.
 */
#include "recog/ClassCodes.h"

#include <array>

namespace sylla32 {
namespace {

// EUC-KR outputs of the symbol classes 7300..7427, lead byte first.
constexpr uint16_t kSymbolPairs[128] = {
    0xA1A2, 0xA1A3, 0xA3AC, 0xA3AE, 0xA4FD, 0xA3BA, 0xA3BB, 0xA3BF, 0xA3A1, 0xA1A7, 0xA1C6, 0xA1C7,
    0xA3E0, 0xA3A2, 0xA3DE, 0xA3FE, 0xA3DF, 0xA3E0, 0xA3E0, 0xABD8, 0xABD9, 0xA1C8, 0xA2DE, 0xA2DE,
    0xA2DE, 0xA5CF, 0xA3AD, 0xA3AD, 0xA3AD, 0xA3AF, 0xA1AC, 0xA1AD, 0xA1AB, 0xA3FC, 0xA1A6, 0xA1A5,
    0xA1AE, 0xA1AF, 0xA1B0, 0xA1B1, 0xA3A8, 0xA3A9, 0xA1B2, 0xA1B3, 0xA3DB, 0xA3DD, 0xA3FB, 0xA3FD,
    0xA1B4, 0xA1B5, 0xA1B6, 0xA1B7, 0xA1B8, 0xA1B9, 0xA1BA, 0xA1BB, 0xA1BC, 0xA1BD, 0xA3AB, 0xA3AD,
    0xA1BE, 0xA1BF, 0xA1C0, 0xA3BD, 0xA1C1, 0xA3BC, 0xA3BE, 0xA1C2, 0xA1C3, 0xA1C4, 0xA1C5, 0xA1CE,
    0xA1CF, 0xA1C6, 0xA1C7, 0xA1C8, 0xA1C9, 0xA1CD, 0xA3A4, 0xA1CB, 0xA1CC, 0xA3A5, 0xA3A3, 0xA3A6,
    0xA3AA, 0xA3C0, 0xA1D7, 0xA1D9, 0xA1DA, 0xA1DB, 0xA1DC, 0xA1DD, 0xA1DE, 0xA1DF, 0xA1E0, 0xA1E1,
    0xA1E2, 0xA1E3, 0xA1E4, 0xA1E5, 0xA1D8, 0xA1CD, 0xA1E6, 0xA1E7, 0xA1E8, 0xA1E9, 0xA1EB, 0xA3AD,
    0xA1AD, 0xA1A6, 0xA3A8, 0xA3A9, 0xA1B2, 0xA1B3, 0xA3DB, 0xA3DD, 0xA3FB, 0xA3FD, 0xA1B4, 0xA1B5,
    0xA1B6, 0xA1B7, 0xA1B8, 0xA1B9, 0xA1BA, 0xA1BB, 0xA1BC, 0xA1BD,
};

// Zero initialisation matters: digits and letters never set a trail byte, and that 0 tells the
// output code to write a single byte.
struct Tables {
  std::array<uint8_t, 8192> lead{};
  std::array<uint8_t, 8192> trail{};
};

// Rows of 94 trail bytes from 0xA1.
constexpr void FillRows(Tables& t, int first, int count, int firstRow) {
  // Class 95 lies in the second row of the Hangul block, at 95 / 94 = 1 and 95 % 94 = 1, so it
  // gets 0xB1 0xA2.
  for (int i = 0; i < count; ++i) {
    t.lead[first + i] = static_cast<uint8_t>(firstRow + i / 94);
    t.trail[first + i] = static_cast<uint8_t>(0xA1 + i % 94);
  }
}

constexpr Tables Build() {
  Tables t;
  FillRows(t, 0, kFirstHanja, 0xB0);
  FillRows(t, kFirstHanja, kFirstDigit - kFirstHanja, 0xCA);
  for (int i = 0; i < 10; ++i) t.lead[kFirstDigit + i] = static_cast<uint8_t>('0' + i);
  for (int i = 0; i < 26; ++i) {
    t.lead[kFirstUpper + i] = static_cast<uint8_t>('A' + i);
    t.lead[kFirstLower + i] = static_cast<uint8_t>('a' + i);
  }
  for (int i = 0; i < 128; ++i) {
    t.lead[kFirstSymbol + i] = static_cast<uint8_t>(kSymbolPairs[i] >> 8);
    t.trail[kFirstSymbol + i] = static_cast<uint8_t>(kSymbolPairs[i] & 0xFF);
  }
  // The 51 jamo fit in one row, with trail bytes 0xA1 to 0xD3.
  for (int i = 0; i < kClassCount - kFirstJamo; ++i) {
    t.lead[kFirstJamo + i] = 0xA4;
    t.trail[kFirstJamo + i] = static_cast<uint8_t>(0xA1 + i);
  }
  return t;
}

constexpr Tables kTables = Build();

}  // namespace

const uint8_t* LeadTable() { return kTables.lead.data(); }
const uint8_t* TrailTable() { return kTables.trail.data(); }

int LeadByte(int code) { return code >= 0 && code < kClassCount ? kTables.lead[code] : 0; }

uint16_t OutputCode(int code) {
  if (code < 0 || code >= kClassCount) return 0;
  // The lead byte lands in the low half: class 0, with bytes 0xB0 0xA1, gives 0xA1B0.
  return static_cast<uint16_t>(kTables.lead[code] + 256 * kTables.trail[code]);
}

}  // namespace sylla32
