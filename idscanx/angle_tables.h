// Cosine and sine of whole degrees rounded to four significant digits: a
// wide pair for the card skew search (-48..135) and a line pair (-15..15).
// Every angle of the card steps is looked up here.
#pragma once

namespace idscanx {

inline constexpr int kWideFirstDegree = -48;
inline constexpr int kWideLastDegree = 135;
inline constexpr int kLineFirstDegree = -15;
inline constexpr int kLineLastDegree = 15;

double CosDeg(int degree);      // -48..135
double SinDeg(int degree);      // -48..135
double LineCosDeg(int degree);  // -15..15
double LineSinDeg(int degree);  // -15..15

}  // namespace idscanx
