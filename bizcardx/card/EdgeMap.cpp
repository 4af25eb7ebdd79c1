#include "EdgeMap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "bizcardx/Card50.h"

namespace {

constexpr int kTile = 256;
constexpr int kOverlap = 8;
constexpr int kInner = 4;

int HighestBit(uint32_t v) { return v == 0 ? 0 : 31 - __builtin_clz(v); }

int WindowW(const CardBox& w) { return w.right - w.left + 1; }
int WindowH(const CardBox& w) { return w.bottom - w.top + 1; }

// Otsu over a magnitude histogram as the edge and mask thresholds use it.
struct OtsuResult {
  int threshold;
  int64_t spread;  // mu1 - mu0 at the threshold
};

OtsuResult OtsuOfMagnitudes(const uint32_t* hist, int m, int area, int limit) {
  const int shift = std::max(0, 2 * HighestBit(static_cast<uint32_t>(area)) - 14);
  uint64_t lowCount = 1;
  uint64_t lowSum = 0;
  uint64_t upCount = 1;
  uint64_t upSum = 0;
  for (int v = 0; v <= m; ++v) {
    upCount += hist[v];
    upSum += static_cast<uint64_t>(v) * hist[v];
  }
  uint64_t best = 0;
  uint64_t mu0 = 0;
  uint64_t mu1 = upSum / upCount;
  int threshold = 2048;
  for (int t = 1; t < limit; t += 2) {
    if (hist[t - 1] == 0 && hist[t] == 0) continue;
    const uint64_t c = hist[t - 1] + hist[t];
    const uint64_t s = static_cast<uint64_t>(t - 1) * hist[t - 1] + static_cast<uint64_t>(t) * hist[t];
    lowCount += c;
    lowSum += s;
    upCount -= c;
    upSum -= s;
    const uint64_t m0 = lowSum / lowCount;
    const uint64_t m1 = upSum / upCount;
    const int64_t d = static_cast<int64_t>(m1) - static_cast<int64_t>(m0);
    const uint64_t score = ((lowCount * upCount) >> shift) * (static_cast<uint64_t>(d * d) >> 4);
    if (score > best) {
      best = score;
      threshold = t;
      mu0 = m0;
      mu1 = m1;
    }
  }
  return {threshold, static_cast<int64_t>(mu1) - static_cast<int64_t>(mu0)};
}

using WindowFn = int32_t (*)(const uint8_t*, int, int, const CardBox&, uint8_t*, int, int, int,
                             const CardBox&);

int32_t RunWindows(const uint8_t* grey, int width, int height, const CardBox& box, uint8_t** out,
                   WindowFn fn) {
  *out = nullptr;
  if (grey == nullptr || width < 1 || height < 1 || box.right < box.left || box.bottom < box.top)
    return kCardBadArgument;
  const int bw = box.right - box.left + 1;
  const int bh = box.bottom - box.top + 1;
  const int stride = BilevelStride(bw);
  auto* map = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(stride) * bh, 1));
  if (map == nullptr) return kCardNoMemory;
  for (const CardWindow& w : Card_WindowGrid(bw, bh)) {
    const CardBox win{static_cast<int16_t>(w.window.left + box.left),
                      static_cast<int16_t>(w.window.top + box.top),
                      static_cast<int16_t>(w.window.right + box.left),
                      static_cast<int16_t>(w.window.bottom + box.top)};
    const CardBox outBox{static_cast<int16_t>(w.output.left + box.left),
                         static_cast<int16_t>(w.output.top + box.top),
                         static_cast<int16_t>(w.output.right + box.left),
                         static_cast<int16_t>(w.output.bottom + box.top)};
    const int32_t rc = fn(grey, width, height, win, map, stride, box.left, box.top, outBox);
    if (rc != 0) {
      std::free(map);
      return rc;
    }
  }
  *out = map;
  return 0;
}

}  // namespace

std::vector<CardWindow> Card_WindowGrid(int bw, int bh) {
  std::vector<CardWindow> grid;
  if (static_cast<int64_t>(bw) * bh <= 65536) {
    const CardBox all{0, 0, static_cast<int16_t>(bw - 1), static_cast<int16_t>(bh - 1)};
    grid.push_back({all, all});
    return grid;
  }
  const int nx = (bw + kTile - 1) / kTile;
  const int ny = (bh + kTile - 1) / kTile;
  const int tw = (bw + nx - 1) / nx;
  const int th = (bh + ny - 1) / ny;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      CardWindow w{};
      const int x0 = i * tw;
      const int y0 = j * th;
      const int x1 = std::min(x0 + tw + kOverlap - 1, bw - 1);
      const int y1 = std::min(y0 + th + kOverlap - 1, bh - 1);
      w.window = {static_cast<int16_t>(x0), static_cast<int16_t>(y0), static_cast<int16_t>(x1),
                  static_cast<int16_t>(y1)};
      w.output = {static_cast<int16_t>(i > 0 ? x0 + kInner : x0),
                  static_cast<int16_t>(j > 0 ? y0 + kInner : y0),
                  static_cast<int16_t>(i < nx - 1 ? x1 - kInner : x1),
                  static_cast<int16_t>(j < ny - 1 ? y1 - kInner : y1)};
      grid.push_back(w);
    }
  return grid;
}

int32_t Card_SobelGradients(const uint8_t* grey, int width, int height, const CardBox& window,
                            std::vector<int16_t>& gx, std::vector<int16_t>& gy) {
  if (grey == nullptr || width < 1 || height < 1) return kCardBadArgument;
  const int w = WindowW(window);
  const int h = WindowH(window);
  if (w < 1 || h < 1) return kCardBadArgument;
  try {
    gx.assign(static_cast<size_t>(w) * h, 0);
    gy.assign(static_cast<size_t>(w) * h, 0);
  } catch (const std::bad_alloc&) {
    return kCardNoMemory;
  }
  if (w < 3 || h < 3) return 0;
  for (int y = 1; y < h - 1; ++y) {
    const uint8_t* a = grey + static_cast<size_t>(window.top + y - 1) * width + window.left;
    const uint8_t* b = a + width;
    const uint8_t* c = b + width;
    int16_t* ox = gx.data() + static_cast<size_t>(y) * w;
    int16_t* oy = gy.data() + static_cast<size_t>(y) * w;
    for (int x = 1; x < w - 1; ++x) {
      ox[x] = static_cast<int16_t>((a[x + 1] + 2 * b[x + 1] + c[x + 1]) - (a[x - 1] + 2 * b[x - 1] + c[x - 1]));
      oy[x] = static_cast<int16_t>((c[x - 1] + 2 * c[x] + c[x + 1]) - (a[x - 1] + 2 * a[x] + a[x + 1]));
    }
  }
  return 0;
}

int32_t Card_CannyThresholds(const int16_t* gx, const int16_t* gy, int width, int height,
                             int* high, int* low) {
  *high = 2048;
  *low = 0;
  if (gx == nullptr || gy == nullptr || width < 1 || height < 1) return kCardBadArgument;
  std::vector<uint32_t> hist(2048, 0);
  int m = 0;
  const size_t n = static_cast<size_t>(width) * height;
  for (size_t i = 0; i < n; ++i) {
    const int v = std::abs(gx[i]) + std::abs(gy[i]);
    ++hist[v];
    m = std::max(m, v);
  }
  if (m < 50) return 0;
  m = std::min(m, 800);
  const OtsuResult o = OtsuOfMagnitudes(hist.data(), m, width * height, std::min(m - 1, 400));
  if (o.spread < 50) {
    *high = 2048;
  } else {
    *high = o.threshold;
  }
  *low = static_cast<int>(*high * 0.3333);
  return 0;
}

int32_t Card_CannyWindow(const uint8_t* grey, int width, int height, const CardBox& window,
                         uint8_t* map, int stride, int xMargin, int yMargin,
                         const CardBox& output) {
  std::vector<int16_t> gx;
  std::vector<int16_t> gy;
  int32_t rc = Card_SobelGradients(grey, width, height, window, gx, gy);
  if (rc != 0) return rc;
  const int w = WindowW(window);
  const int h = WindowH(window);
  int high = 2048;
  int low = 0;
  rc = Card_CannyThresholds(gx.data(), gy.data(), w, h, &high, &low);
  if (rc != 0) return rc;
  if (high >= 2048) return 0;
  std::vector<int16_t> mag;
  // 0 nothing, 1 candidate, 2 seed (edge).
  std::vector<uint8_t> state;
  try {
    mag.resize(gx.size());
    state.assign(gx.size(), 0);
  } catch (const std::bad_alloc&) {
    return kCardNoMemory;
  }
  for (size_t i = 0; i < gx.size(); ++i) mag[i] = static_cast<int16_t>(std::abs(gx[i]) + std::abs(gy[i]));
  std::vector<int> stack;
  for (int y = 1; y < h - 1; ++y) {
    bool prevSeed = false;
    for (int x = 1; x < w - 1; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      const int m = mag[i];
      if (m <= low) {
        prevSeed = false;
        continue;
      }
      const int ax = std::abs(gx[i]);
      const int ay = std::abs(gy[i]);
      int n1;
      int n2;
      if (static_cast<int64_t>(ay) * 32768 < static_cast<int64_t>(ax) * 13573) {
        n1 = mag[i - 1];
        n2 = mag[i + 1];
      } else if (static_cast<int64_t>(ay) * 32768 > static_cast<int64_t>(ax) * 79109) {
        n1 = mag[i - w];
        n2 = mag[i + w];
      } else if ((gx[i] < 0) == (gy[i] < 0)) {
        n1 = mag[i - w - 1];
        n2 = mag[i + w + 1];
      } else {
        n1 = mag[i - w + 1];
        n2 = mag[i + w - 1];
      }
      if (!(m > n1 && m >= n2)) {
        prevSeed = false;
        continue;
      }
      if (m > high && !prevSeed && state[i - w] != 2) {
        state[i] = 2;
        stack.push_back(static_cast<int>(i));
        prevSeed = true;
      } else {
        state[i] = 1;
        prevSeed = false;
      }
    }
  }
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    const int y = i / w;
    const int x = i % w;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int yy = y + dy;
        const int xx = x + dx;
        if (yy < 0 || yy >= h || xx < 0 || xx >= w) continue;
        const size_t k = static_cast<size_t>(yy) * w + xx;
        if (state[k] == 1) {
          state[k] = 2;
          stack.push_back(static_cast<int>(k));
        }
      }
  }
  for (int y = output.top; y <= output.bottom; ++y)
    for (int x = output.left; x <= output.right; ++x)
      if (state[static_cast<size_t>(y - window.top) * w + (x - window.left)] == 2)
        SetBit(map, stride, x - xMargin, y - yMargin);
  return 0;
}

int32_t Card_EdgeMap(const uint8_t* grey, int width, int height, const CardBox& box,
                     uint8_t** map) {
  return RunWindows(grey, width, height, box, map, Card_CannyWindow);
}

int32_t Card_GradientMagnitude(const uint8_t* grey, int width, int height, const CardBox& window,
                               std::vector<int16_t>& magnitude) {
  std::vector<int16_t> gx;
  std::vector<int16_t> gy;
  const int32_t rc = Card_SobelGradients(grey, width, height, window, gx, gy);
  if (rc != 0) return rc;
  try {
    magnitude.resize(gx.size());
  } catch (const std::bad_alloc&) {
    return kCardNoMemory;
  }
  for (size_t i = 0; i < gx.size(); ++i)
    magnitude[i] = static_cast<int16_t>(std::abs(gx[i]) + std::abs(gy[i]));
  return 0;
}

int32_t Card_MaskThreshold(const int16_t* magnitude, int width, int height, int* threshold) {
  *threshold = 2048;
  if (magnitude == nullptr || width < 1 || height < 1) return kCardBadArgument;
  std::vector<uint32_t> hist(2048, 0);
  int m = 0;
  const size_t n = static_cast<size_t>(width) * height;
  for (size_t i = 0; i < n; ++i) {
    ++hist[magnitude[i]];
    m = std::max<int>(m, magnitude[i]);
  }
  if (m < 50) return 0;
  const OtsuResult o = OtsuOfMagnitudes(hist.data(), m, width * height, std::min(m, 500));
  *threshold = o.spread <= 50 ? 2048 : o.threshold;
  return 0;
}

int32_t Card_EdgeMaskWindow(const uint8_t* grey, int width, int height, const CardBox& window,
                            uint8_t* mask, int stride, int xMargin, int yMargin,
                            const CardBox& output) {
  std::vector<int16_t> mag;
  int32_t rc = Card_GradientMagnitude(grey, width, height, window, mag);
  if (rc != 0) return rc;
  const int w = WindowW(window);
  int t = 2048;
  rc = Card_MaskThreshold(mag.data(), w, WindowH(window), &t);
  if (rc != 0) return rc;
  const int cut = static_cast<int>(0.75 * t);
  for (int y = output.top; y <= output.bottom; ++y)
    for (int x = output.left; x <= output.right; ++x)
      if (mag[static_cast<size_t>(y - window.top) * w + (x - window.left)] > cut)
        SetBit(mask, stride, x - xMargin, y - yMargin);
  return 0;
}

int32_t Card_EdgeMask(const uint8_t* grey, int width, int height, const CardBox& box,
                      uint8_t** mask) {
  return RunWindows(grey, width, height, box, mask, Card_EdgeMaskWindow);
}
