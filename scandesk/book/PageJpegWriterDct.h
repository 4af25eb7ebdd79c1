// The page writer's forward DCT and quantisation, computed as the encoder's
// default integer DCT computes them (the Loeffler-Ligtenberg-Moschytz
// factorisation, 13-bit constants, two extra bits between the passes), so
// that blocks made on any thread hold the coefficients the encoder would.
//
//   DctDivisors       a quantisation table as exact multipliers and shifts
//   QuantizeBlockRow  the quantised coefficients of a row of 8 x 8 blocks
#pragma once

#include <cstddef>
#include <cstdint>

namespace pagefiles {

// The transform's output is eight times the orthonormal DCT, so a
// coefficient c with step q becomes sign(c) * ((|c| + 4q) / 8q): halves are
// rounded away from zero, for negative coefficients as for positive ones.
// The division is a multiplication and a shift, exact for every |c| + 4q
// below 2^15 (|c| stays below 2^14 for 8-bit samples).
struct DctDivisors {
  // Steps in natural order (as the encoder's tables hold them); 0 counts as 1.
  explicit DctDivisors(const std::uint16_t steps[64]);
  std::uint32_t half[64];
  std::uint32_t multiplier[64];
  std::uint32_t shift[64];
};

// The quantised coefficients, in natural order, of `count` blocks side by
// side: eight rows of 8 * count samples, `stride` bytes apart from `samples`.
void QuantizeBlockRow(const std::uint8_t* samples, std::ptrdiff_t stride, int count, const DctDivisors& divisors,
                      std::int16_t (*blocks)[64]);

}  // namespace pagefiles
