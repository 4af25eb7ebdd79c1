/*
 * Answers membership questions about codes by inclusive ranges and short lists, without keeping
 * any state.
 */
#include "recog/ClassSets.h"

#include <algorithm>
#include <iterator>

namespace sylla32 {
namespace {

template <size_t N>
bool In(const int (&set)[N], int cls) {
  return std::find(std::begin(set), std::end(set), cls) != std::end(set);
}

}  // namespace

// 0xA1B0 passes with lead 0xB0 and trail 0xA1; a one-byte code fails because its high byte is 0.
int IsHangulSyllableCode(uint16_t code) {
  const int lead = code & 0xFF, trail = code >> 8;
  return lead >= 0xB0 && lead <= 0xC9 && trail >= 0xA0 && trail <= 0xFE;
}

int IsSmallMarkClass(int c) {
  return (c >= 7300 && c <= 7304) || (c >= 7309 && c <= 7320) || (c >= 7326 && c <= 7328) ||
         (c >= 7334 && c <= 7339) || (c >= 7373 && c <= 7375) || c == 7402 || c == 7403;
}

int IsJamoLikeClass(int c) {
  // These single classes add to the jamo range tested below; 7326 to 7328 also count as small
  // marks, so the sets are not exclusive.
  static constexpr int kSet[] = {7238, 7239, 7245, 7252, 7255, 7256, 7259, 7262, 7285, 7288, 7301, 7310,
                                 7326, 7327, 7328, 7333, 7343, 7344, 7349, 7353, 7357, 7366, 7373, 7407,
                                 7423, 7427, 148,  1982, 5594, 5639, 6321};
  return (c >= 7428 && c <= 7478) || In(kSet, c);
}

int IsClassCheo(int c) { return c == 1804; }
int IsClassChe(int c) { return c == 1813; }

int IsNumeralClass(int c) {
  static constexpr int kHanja[] = {5618, 5621, 5548, 4341, 4273, 2794, 3602, 6535, 6675, 2815, 3512};
  return (c >= 7238 && c <= 7247) || In(kHanja, c);
}

// Each class accepted here is also accepted by IsSmallMarkClass, so a change to one set may need
// the other.
int IsSmallPunctClass(int c) {
  return (c >= 7300 && c <= 7304) || (c >= 7311 && c <= 7314) || c == 7336 || c == 7337;
}

}  // namespace sylla32
