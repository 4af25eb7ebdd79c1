/*
 * Sorts the gaps of a line into letter gaps and word spaces in three stages. Each gap is first
 * measured against its neighbours and the line's mean; a loop then takes back the narrowest spaces
 * until their count settles; short lines get one more comparison with their widest letter gaps.
 * After the first stage a kind only changes from 1 to 0, which is why both loops end.
 */
#include "WordGaps.h"

#include <cstddef>
#include <vector>

namespace {

// The first gap from `from` walking by step (not past `end`) that differs from
// g by at least g / 5, capped at the mean; the mean when there is none.
int Distinct(const int* gaps, int from, int end, int step, int g, int mean) {
  for (int j = from; step < 0 ? j >= end : j <= end; j += step) {
    const int d = gaps[j] - g;
    if ((d < 0 ? -d : d) >= g / 5) return gaps[j] < mean ? gaps[j] : mean;
  }
  return mean;
}

}  // namespace

int Latin_ClassifyGaps(int* gaps, int* kinds, int n, int threshold) {
  if (n < 1) return 1;
  gaps[n] = gaps[n - 1];
  std::vector<int> work(static_cast<size_t>(n), 0);

  long long total = 0;
  int counted = 0;
  // Gap 0 stays out of the mean, and further down it is not used as the left neighbour of gap 1
  // either.
  for (int i = 1; i < n; ++i)
    if (kinds[i] != 2) total += gaps[i], ++counted;
  const int mean = counted > 0 ? static_cast<int>(total / counted) : 0;

  for (int i = 0; i < n; ++i) {
    if (kinds[i] == 2) continue;
    const int g = gaps[i];
    int left = i > 1 ? gaps[i - 1] : mean;
    int right = i < n - 1 ? gaps[i + 1] : mean;
    // Two wide gaps side by side would hide each other, so a wide gap is compared with the nearest
    // clearly different one: for g = 20 a neighbour of 19 is passed over, one of 4 is taken.
    if (g > mean) {
      left = Distinct(gaps, i - 1, 3, -1, g, mean);
      right = Distinct(gaps, i + 1, n - 1, 1, g, mean);
    }
    // With g = 20 and 4 on both sides local is 12 and work 8, half the excess over the neighbours.
    const int local = static_cast<int>(0.5 * g + 0.25 * left + 0.25 * right + 0.4);
    work[i] = g - local;
    kinds[i] = work[i] > threshold && g > mean ? 1 : 0;
  }

  int previous = -1;
  for (;;) {
    long long sumD = 0;
    int count = 0, minD = 0;
    for (int i = 0; i < n; ++i)
      if (kinds[i] == 1) {
        if (count == 0 || work[i] < minD) minD = work[i];
        sumD += work[i];
        ++count;
      }
    if (count > 0) {
      const long long meanD = sumD / count;
      if ((count == 2 && 3LL * minD + 1 < 2 * meanD) || (count > 2 && 2LL * minD < meanD))
        for (int i = 0; i < n; ++i)
          if (kinds[i] == 1 && work[i] == minD) kinds[i] = 0;
    }

    long long sum = 0;
    int spaces = 0, m = 0, k = 0;
    for (int i = 0; i < n; ++i)
      if (kinds[i] == 1) {
        if (spaces == 0 || gaps[i] < m) m = gaps[i], k = 0;
        if (gaps[i] == m) ++k;
        sum += gaps[i];
        ++spaces;
      }
    const int countOrOne = spaces > 0 ? spaces : 1;
    if (spaces > 0) {
      // The typical width leaves out part of the narrowest spaces so that they don't vouch for
      // themselves. For 8, 20, 20, 22 it is (70 - 8 + 2) / 3 = 21, and as 16 <= 22 the 8 becomes a
      // letter gap.
      long long typical;
      if (k < 6)
        typical = spaces < 4 ? (sum + countOrOne - 1) / countOrOne : (sum - m + spaces - 2) / (spaces - 1);
      else
        typical = (sum - static_cast<long long>(m) * k / 2) / (spaces - k / 2);
      if ((spaces == 2 && 3LL * m + 1 < 2 * typical) || (spaces > 2 && 2LL * m <= typical + 1))
        for (int i = 0; i < n; ++i)
          if (kinds[i] == 1 && gaps[i] == m) kinds[i] = 0;
    }
    if (spaces == previous) break;
    previous = spaces;
  }

  // A narrowest space of 12 falls when two letter gaps are 10 or wider; the next narrowest is then
  // tried.
  if (n < 30) {
    int last = -1;
    for (;;) {
      int m = 1000000;
      for (int i = 1; i < n; ++i)
        if (kinds[i] == 1 && gaps[i] < m) m = gaps[i];
      if (m == last) break;
      last = m;
      int wide = 0;
      for (int i = 0; i < n; ++i)
        if (kinds[i] == 0 && gaps[i] >= m - 2) ++wide;
      if (wide > 1)
        for (int i = 0; i < n; ++i)
          if (kinds[i] == 1 && gaps[i] == m) kinds[i] = 0;
    }
  }
  return 1;
}
