// What a held-out bench is asked to read besides its own settings:
// VELLOX_BENCH_PX, sizes in pixels (comma separated), and VELLOX_BENCH_SEED,
// the first photo seed.
#pragma once

#include <cstdlib>
#include <optional>
#include <vector>

namespace bench {

// Empty when not asked (sizes outside 8..200 px are left out).
inline std::vector<int> AskedSizes() {
  std::vector<int> sizes;
  if (const char* asked = std::getenv("VELLOX_BENCH_PX"); asked != nullptr)
    for (const char* p = asked; *p != '\0';) {
      char* end = nullptr;
      const long px = std::strtol(p, &end, 10);
      if (end == p) break;
      if (px >= 8 && px <= 200) sizes.push_back(static_cast<int>(px));
      p = *end == ',' ? end + 1 : end;
    }
  return sizes;
}

inline std::optional<unsigned> AskedSeed() {
  const char* asked = std::getenv("VELLOX_BENCH_SEED");
  if (asked == nullptr || *asked == '\0') return std::nullopt;
  return static_cast<unsigned>(std::strtoul(asked, nullptr, 10));
}

}  // namespace bench
