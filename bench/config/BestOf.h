// The best wall time of several runs of a call, in milliseconds: the figure
// the XML benchmarks print beside pugixml's.
#pragma once

#include <algorithm>
#include <chrono>

template <class F>
double BestOf(int runs, F f) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}
