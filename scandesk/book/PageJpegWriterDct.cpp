#include "book/PageJpegWriterDct.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace pagefiles {

namespace {

// Eight 32-bit lanes: one row or column of a block, or one sample position
// of eight of them. Passed by reference only, so that no function of the
// plain build takes or returns a 256-bit value.
using Lanes = std::int32_t __attribute__((vector_size(32)));
using UnsignedLanes = std::uint32_t __attribute__((vector_size(32)));
using SampleRow = std::uint8_t __attribute__((vector_size(8)));
using CoefficientRow = std::int16_t __attribute__((vector_size(16)));

constexpr int kConstBits = 13;
constexpr int kPass1Bits = 2;

// The factorisation's multipliers, scaled by 2^13 and rounded (c_k is
// cos(k pi / 16)).
constexpr std::int32_t k0_298631336 = 2446;   // sqrt 2 (-c1 + c3 + c5 - c7)
constexpr std::int32_t k0_390180644 = 3196;   // sqrt 2 (c3 - c5)
constexpr std::int32_t k0_541196100 = 4433;   // sqrt 2 c6
constexpr std::int32_t k0_765366865 = 6270;   // sqrt 2 (c2 - c6)
constexpr std::int32_t k0_899976223 = 7373;   // sqrt 2 (c3 - c7)
constexpr std::int32_t k1_175875602 = 9633;   // sqrt 2 c3
constexpr std::int32_t k1_501321110 = 12299;  // sqrt 2 (c1 + c3 - c5 - c7)
constexpr std::int32_t k1_847759065 = 15137;  // sqrt 2 (c2 + c6)
constexpr std::int32_t k1_961570560 = 16069;  // sqrt 2 (c3 + c5)
constexpr std::int32_t k2_053119869 = 16819;  // sqrt 2 (c1 + c3 - c5 + c7)
constexpr std::int32_t k2_562915447 = 20995;  // sqrt 2 (c1 + c3)
constexpr std::int32_t k3_072711026 = 25172;  // sqrt 2 (c1 + c3 + c5 - c7)

// One 1-D pass over eight vectors, lane by lane. The first pass (rows) keeps
// kPass1Bits more bits than the result needs; the second (columns) drops
// them and the factor of 8 stays, both shifts rounding to nearest with
// halves up.
template <bool kFirstPass>
[[gnu::always_inline]] inline void Pass(Lanes (&v)[8]) {
  constexpr int kShift = kFirstPass ? kConstBits - kPass1Bits : kConstBits + kPass1Bits;
  constexpr std::int32_t kRound = 1 << (kShift - 1);
  const Lanes tmp0 = v[0] + v[7], tmp7 = v[0] - v[7];
  const Lanes tmp1 = v[1] + v[6], tmp6 = v[1] - v[6];
  const Lanes tmp2 = v[2] + v[5], tmp5 = v[2] - v[5];
  const Lanes tmp3 = v[3] + v[4], tmp4 = v[3] - v[4];

  // Even part: a butterfly and one rotation.
  const Lanes tmp10 = tmp0 + tmp3, tmp13 = tmp0 - tmp3;
  const Lanes tmp11 = tmp1 + tmp2, tmp12 = tmp1 - tmp2;
  if constexpr (kFirstPass) {
    v[0] = (tmp10 + tmp11) << kPass1Bits;
    v[4] = (tmp10 - tmp11) << kPass1Bits;
  } else {
    v[0] = (tmp10 + tmp11 + (1 << (kPass1Bits - 1))) >> kPass1Bits;
    v[4] = (tmp10 - tmp11 + (1 << (kPass1Bits - 1))) >> kPass1Bits;
  }
  const Lanes r = (tmp12 + tmp13) * k0_541196100;
  v[2] = (r + tmp13 * k0_765366865 + kRound) >> kShift;
  v[6] = (r - tmp12 * k1_847759065 + kRound) >> kShift;

  // Odd part: the rotations share one product.
  const Lanes z5 = (tmp4 + tmp5 + tmp6 + tmp7) * k1_175875602;
  const Lanes z1 = (tmp4 + tmp7) * -k0_899976223;
  const Lanes z2 = (tmp5 + tmp6) * -k2_562915447;
  const Lanes z3 = (tmp4 + tmp6) * -k1_961570560 + z5;
  const Lanes z4 = (tmp5 + tmp7) * -k0_390180644 + z5;
  v[7] = (tmp4 * k0_298631336 + z1 + z3 + kRound) >> kShift;
  v[5] = (tmp5 * k2_053119869 + z2 + z4 + kRound) >> kShift;
  v[3] = (tmp6 * k3_072711026 + z2 + z3 + kRound) >> kShift;
  v[1] = (tmp7 * k1_501321110 + z1 + z4 + kRound) >> kShift;
}

// Rows to columns, in three rounds of interleaving (pairs, quads, halves).
[[gnu::always_inline]] inline void Transpose(Lanes (&v)[8]) {
  Lanes t[8], u[8];
  for (int i = 0; i < 8; i += 2) {
    t[i] = __builtin_shufflevector(v[i], v[i + 1], 0, 8, 1, 9, 4, 12, 5, 13);
    t[i + 1] = __builtin_shufflevector(v[i], v[i + 1], 2, 10, 3, 11, 6, 14, 7, 15);
  }
  for (int i = 0; i < 8; i += 4)
    for (int k = 0; k < 2; ++k) {
      u[i + 2 * k] = __builtin_shufflevector(t[i + k], t[i + k + 2], 0, 1, 8, 9, 4, 5, 12, 13);
      u[i + 2 * k + 1] = __builtin_shufflevector(t[i + k], t[i + k + 2], 2, 3, 10, 11, 6, 7, 14, 15);
    }
  for (int k = 0; k < 4; ++k) {
    v[k] = __builtin_shufflevector(u[k], u[k + 4], 0, 1, 2, 3, 8, 9, 10, 11);
    v[k + 4] = __builtin_shufflevector(u[k], u[k + 4], 4, 5, 6, 7, 12, 13, 14, 15);
  }
}

}  // namespace

DctDivisors::DctDivisors(const std::uint16_t steps[64]) {
  for (int i = 0; i < 64; ++i) {
    const std::uint32_t d = 8u * std::max<std::uint32_t>(steps[i], 1);
    half[i] = d / 2;
    if (d >= 1u << 15) {
      // |c| + d / 2 < d: every coefficient quantises to 0.
      multiplier[i] = 0;
      shift[i] = 0;
      continue;
    }
    // With 2^s >= 2^15 d the rounding up of 2^s / d errs by less than one
    // part in d for every numerator below 2^15, so the quotient is exact;
    // the multiplier stays within 2^16, the product within 2^31.
    const std::uint32_t s = 15 + static_cast<std::uint32_t>(std::bit_width(d - 1));
    multiplier[i] = static_cast<std::uint32_t>(((std::uint64_t{1} << s) + d - 1) / d);
    shift[i] = s;
  }
}

[[gnu::target_clones("avx2", "default")]] void QuantizeBlockRow(const std::uint8_t* samples, std::ptrdiff_t stride,
                                                                int count, const DctDivisors& divisors,
                                                                std::int16_t (*blocks)[64]) {
  UnsignedLanes half[8], multiplier[8], shift[8];
  std::memcpy(half, divisors.half, sizeof half);
  std::memcpy(multiplier, divisors.multiplier, sizeof multiplier);
  std::memcpy(shift, divisors.shift, sizeof shift);
  for (int b = 0; b < count; ++b) {
    Lanes v[8];
    for (int y = 0; y < 8; ++y) {
      SampleRow row;
      std::memcpy(&row, samples + y * stride + 8 * b, sizeof row);
      v[y] = __builtin_convertvector(row, Lanes) - 128;
    }
    // Each lane a row: the first pass runs along the rows; then each lane a
    // column, and v[k] holds the coefficients of vertical frequency k.
    Transpose(v);
    Pass<true>(v);
    Transpose(v);
    Pass<false>(v);
    for (int k = 0; k < 8; ++k) {
      const Lanes negative = v[k] >> 31;  // all ones where c < 0
      const UnsignedLanes magnitude = __builtin_convertvector((v[k] ^ negative) - negative, UnsignedLanes);
      const UnsignedLanes quotient = ((magnitude + half[k]) * multiplier[k]) >> shift[k];
      const Lanes q = (__builtin_convertvector(quotient, Lanes) ^ negative) - negative;
      const CoefficientRow out = __builtin_convertvector(q, CoefficientRow);
      std::memcpy(blocks[b] + 8 * k, &out, sizeof out);
    }
  }
}

}  // namespace pagefiles
