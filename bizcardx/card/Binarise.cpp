#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "bizcardx/Card50.h"
#include "EdgeMap.h"
#include "Skew.h"

namespace {

// Least grey value whose cumulative count exceeds (or, with reach, reaches) k.
int CumulativeValue(const uint32_t* hist, uint64_t k, bool reach) {
  uint64_t c = 0;
  for (int v = 0; v < 256; ++v) {
    c += hist[v];
    if (reach ? c >= k : c > k) return v;
  }
  return 255;
}

bool ReadGrey(const uint8_t* grey, int srcWidth, const CardBox& src, int x, int y, int* v) {
  *v = grey[static_cast<size_t>(src.top + y) * srcWidth + src.left + x];
  return true;
}

}  // namespace

int32_t Card_ThresholdBlock(const uint8_t* grey, int srcWidth, int srcHeight, const CardBox& src,
                            const uint8_t* mask, uint8_t* rec, int stride, const CardBox& output,
                            int* uniform, int* value, int32_t* ink) {
  *uniform = 0;
  *value = 0;
  *ink = 0;
  if (grey == nullptr || mask == nullptr || rec == nullptr || srcWidth < 1 || srcHeight < 1)
    return kCardBadArgument;
  const int bw = src.right - src.left + 1;
  const int bh = src.bottom - src.top + 1;
  if (bw < 1 || bh < 1) return kCardBadArgument;
  const int mstride = BilevelStride(bw);
  uint32_t hist[256] = {};
  uint64_t n = 0;
  uint64_t total = 0;
  for (int y = 0; y < bh; ++y)
    for (int x = 0; x < bw; ++x) {
      int g;
      ReadGrey(grey, srcWidth, src, x, y, &g);
      total += g;
      if (BitAt(mask, mstride, x, y)) {
        ++hist[g];
        ++n;
      }
    }
  const uint64_t area = static_cast<uint64_t>(bw) * bh;
  if (n <= (area >> 6)) {
    *uniform = 1;
    *value = static_cast<int>(total / area);
    return 0;
  }
  auto put = [&](int x, int y) {
    SetBit(rec, stride, output.left + x, output.top + y);
    ++*ink;
  };
  int distinct = 0;
  for (uint32_t h : hist) distinct += h != 0;
  if (distinct < 10) {
    *value = 128;
    for (int y = 0; y < bh; ++y)
      for (int x = 0; x < bw; ++x) {
        int g;
        ReadGrey(grey, srcWidth, src, x, y, &g);
        if (g < 128) put(x, y);
      }
    return 0;
  }
  const int t0 = CumulativeValue(hist, n / 2, true);
  *value = t0;
  if (t0 > 210 || t0 < 15) {
    const int lo = CumulativeValue(hist, n / 16, false);
    uint64_t c = 0;
    int hi = 0;
    for (int v = 255; v >= 0; --v) {
      c += hist[v];
      if (c > n / 16) {
        hi = v;
        break;
      }
    }
    if (hi - lo < 50) {
      *uniform = 1;
      return 0;
    }
  }
  const int ncx = (bw + 63) / 64;
  const int ncy = (bh + 63) / 64;
  const int cw = (bw + ncx - 1) / ncx;
  const int ch = (bh + ncy - 1) / ncy;
  for (int cy = 0; cy < ncy; ++cy) {
    int prev = t0;
    for (int cx = 0; cx < ncx; ++cx) {
      const int x0 = cx * cw;
      const int y0 = cy * ch;
      const int x1 = std::min(x0 + cw, bw);
      const int y1 = std::min(y0 + ch, bh);
      uint32_t ch_hist[256] = {};
      uint32_t m = 0;
      uint64_t sum = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          int g;
          ReadGrey(grey, srcWidth, src, x, y, &g);
          sum += g;
          if (BitAt(mask, mstride, x, y)) {
            ++ch_hist[g];
            ++m;
          }
        }
      int t = m > 0 ? CumulativeValue(ch_hist, m / 2, false) : 0;
      const uint32_t q = static_cast<uint32_t>(cw * ch) >> 5;
      const uint32_t m2 = 2 * (m / 2);
      if (q < m2) {
        if (std::abs(t - prev) > 19 && (t > 190 || t < 30)) t = prev;
        if (2 * q < m2) prev = t;
      } else if (m2 < 33) {
        const uint64_t cells = static_cast<uint64_t>(x1 - x0) * (y1 - y0);
        const int mean = static_cast<int>(sum / cells);
        t = mean >= prev - 15 ? 0 : 255;
      }
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          int g;
          ReadGrey(grey, srcWidth, src, x, y, &g);
          if (g < t) put(x, y);
        }
    }
  }
  return 0;
}

int32_t Card_ResampleGrey(const uint8_t* grey, int width, int height, const CardBox& box, float r,
                          uint8_t* out, int* outWidth, int* outHeight) {
  *outWidth = 0;
  *outHeight = 0;
  if (grey == nullptr || out == nullptr || width < 1 || height < 1) return kCardBadArgument;
  if (r == 0.0f) return kCardBadArgument;
  const double inv = -65536.0 / r;
  if (std::fabs(inv) < 1e-6) return kCardBadArgument;
  const int64_t step = 1 - static_cast<int64_t>(std::trunc(inv));
  const int bw = box.right - box.left + 1;
  const int bh = box.bottom - box.top + 1;
  const int w = static_cast<int>(bw * r);
  const int h = static_cast<int>(bh * r);
  for (int y = 0; y < h; ++y) {
    const int64_t py = static_cast<int64_t>(y) * step;
    const int sy = std::min<int>(box.top + static_cast<int>(py >> 16), height - 1);
    const int sy1 = std::min(sy + 1, height - 1);
    const int fy = static_cast<int>((py & 0xFFFF) >> 8);
    for (int x = 0; x < w; ++x) {
      const int64_t px = static_cast<int64_t>(x) * step;
      const int sx = std::min<int>(box.left + static_cast<int>(px >> 16), width - 1);
      const int sx1 = std::min(sx + 1, width - 1);
      const int fx = static_cast<int>((px & 0xFFFF) >> 8);
      const int p00 = grey[static_cast<size_t>(sy) * width + sx];
      const int p10 = grey[static_cast<size_t>(sy) * width + sx1];
      const int p01 = grey[static_cast<size_t>(sy1) * width + sx];
      const int p11 = grey[static_cast<size_t>(sy1) * width + sx1];
      out[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(
          ((256 - fx) * (256 - fy) * p00 + fx * (256 - fy) * p10 + (256 - fx) * fy * p01 +
           fx * fy * p11) >> 16);
    }
  }
  *outWidth = w;
  *outHeight = h;
  return 0;
}

int32_t Card_ScaleBlock(const uint8_t* grey, int width, int height, const CardBox& box, float r,
                        uint8_t* out, int* outWidth, int* outHeight) {
  return Card_ResampleGrey(grey, width, height, box, r, out, outWidth, outHeight);
}

namespace {

// Samples, masks and thresholds one window of a rotated block.
int32_t RotatedWindow(uint8_t* rec, int stride, const CardBox& win, const CardBox& out,
                      const uint8_t* grey, int width, int height, int index,
                      RotatedSampleCache& cache, float r, int frameW, int frameH, int* uniform,
                      int* value, int32_t* ink) {
  const int w = win.right - win.left + 1;
  const int h = win.bottom - win.top + 1;
  std::vector<uint8_t> sample;
  std::vector<uint8_t> mask;
  try {
    sample.resize(static_cast<size_t>(w) * h);
    mask.assign(static_cast<size_t>(BilevelStride(w)) * h, 0);
  } catch (const std::bad_alloc&) {
    return kCardNoMemory;
  }
  int32_t rc = Card_SampleRotatedGrey(grey, width, height, win, index, r, cache, frameW, frameH,
                                      sample.data());
  if (rc != 0) return rc;
  const CardBox all{0, 0, static_cast<int16_t>(w - 1), static_cast<int16_t>(h - 1)};
  const CardBox outRel{static_cast<int16_t>(out.left - win.left), static_cast<int16_t>(out.top - win.top),
                       static_cast<int16_t>(out.right - win.left),
                       static_cast<int16_t>(out.bottom - win.top)};
  rc = Card_EdgeMaskWindow(sample.data(), w, h, all, mask.data(), BilevelStride(w), 0, 0, all);
  if (rc != 0) return rc;
  // Threshold only the output part: its grey and mask, cut from the window.
  const int ow = outRel.right - outRel.left + 1;
  const int oh = outRel.bottom - outRel.top + 1;
  std::vector<uint8_t> outMask;
  try {
    outMask.assign(static_cast<size_t>(BilevelStride(ow)) * oh, 0);
  } catch (const std::bad_alloc&) {
    return kCardNoMemory;
  }
  for (int y = 0; y < oh; ++y)
    for (int x = 0; x < ow; ++x)
      if (BitAt(mask.data(), BilevelStride(w), x + outRel.left, y + outRel.top))
        SetBit(outMask.data(), BilevelStride(ow), x, y);
  return Card_ThresholdBlock(sample.data(), w, h, outRel, outMask.data(), rec, stride, out,
                             uniform, value, ink);
}

}  // namespace

int32_t Card_ThresholdRotatedBlock(uint8_t* rec, int recWidth, int recHeight, CardBox* box,
                                   int stride, const uint8_t* grey, int width, int height,
                                   int angleIndex, RotatedSampleCache& cache, float r,
                                   int* uniform, int32_t* ink) {
  *uniform = 0;
  *ink = 0;
  if (rec == nullptr || grey == nullptr || box == nullptr || width < 1 || height < 1)
    return kCardBadArgument;
  const int bw = box->right - box->left + 1;
  const int bh = box->bottom - box->top + 1;
  int left = static_cast<int>(box->left * r);
  int top = static_cast<int>(box->top * r);
  int w = static_cast<int>(bw * r);
  int h = static_cast<int>(bh * r);
  left = std::clamp(left, 0, recWidth - 1);
  top = std::clamp(top, 0, recHeight - 1);
  w = std::min(w, recWidth - left);
  h = std::min(h, recHeight - top);
  if (w < 1 || h < 1) return kCardBadArgument;
  *box = {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(left + w - 1),
          static_cast<int16_t>(top + h - 1)};
  struct TileResult {
    CardBox out;
    int uniform;
    int value;
  };
  std::vector<TileResult> tiles;
  bool allUniform = true;
  for (const CardWindow& cw : Card_WindowGrid(w, h)) {
    const CardBox win{static_cast<int16_t>(cw.window.left + left), static_cast<int16_t>(cw.window.top + top),
                      static_cast<int16_t>(cw.window.right + left),
                      static_cast<int16_t>(cw.window.bottom + top)};
    const CardBox out{static_cast<int16_t>(cw.output.left + left), static_cast<int16_t>(cw.output.top + top),
                      static_cast<int16_t>(cw.output.right + left),
                      static_cast<int16_t>(cw.output.bottom + top)};
    int u = 0;
    int v = 0;
    int32_t n = 0;
    const int32_t rc = RotatedWindow(rec, stride, win, out, grey, width, height, angleIndex, cache,
                                     r, recWidth, recHeight, &u, &v, &n);
    if (rc != 0) return rc;
    *ink += n;
    tiles.push_back({out, u, v});
    allUniform = allUniform && u != 0;
  }
  if (allUniform) {
    *uniform = 1;
    return 0;
  }
  if (tiles.size() > 1) {
    int v = 0;
    for (const TileResult& t : tiles)
      if (!t.uniform) {
        v = t.value;
        break;
      }
    for (const TileResult& t : tiles) {
      if (!t.uniform || t.value >= v) continue;
      for (int y = t.out.top; y <= t.out.bottom; ++y)
        for (int x = t.out.left; x <= t.out.right; ++x) {
          if (!BitAt(rec, stride, x, y)) ++*ink;
          SetBit(rec, stride, x, y);
        }
    }
  }
  return 0;
}

void Card_FixInverseBlocks(uint8_t* rec, int recWidth, int recHeight, LayoutRegion* blocks) {
  if (rec == nullptr) return;
  const int stride = BilevelStride(recWidth);
  for (LayoutRegion* b = blocks; b != nullptr; b = b->next) {
    const int l = std::max<int>(0, b->left);
    const int t = std::max<int>(0, b->top);
    const int r = std::min<int>(recWidth - 1, b->right);
    const int btm = std::min<int>(recHeight - 1, b->bottom);
    if (r < l || btm < t) continue;
    int full = 0;
    int empty = 0;
    for (int y = t; y <= btm; ++y)
      for (int k = l >> 3; k <= r >> 3; ++k) {
        const uint8_t v = rec[static_cast<size_t>(y) * stride + k];
        full += v == 0xFF;
        empty += v == 0x00;
      }
    if (!(full > empty && empty > 0)) continue;
    const int width = r - l + 1;
    const int32_t area = width * (btm - t + 1);
    b->inkCount = area - b->inkCount;
    const int a = RowInk(rec, stride, t, l, r);
    const int z = RowInk(rec, stride, btm, l, r);
    const int half = width / 2;
    auto invert = [&](int x, int y0, int y1) {
      for (int y = y0; y <= y1; ++y)
        rec[static_cast<size_t>(y) * stride + (x >> 3)] ^= static_cast<uint8_t>(0x80 >> (x & 7));
    };
    if (a >= half && z >= half) {
      for (int y = t; y <= btm; ++y)
        for (int x = l; x <= r; ++x) invert(x, y, y);
      continue;
    }
    for (int x = l; x <= r; ++x) {
      int y0 = t;
      int y1 = btm;
      if (a < half) {
        while (y0 <= btm && !BitAt(rec, stride, x, y0)) ++y0;
      }
      if (z < half) {
        while (y1 >= t && !BitAt(rec, stride, x, y1)) --y1;
      }
      if (y0 <= y1) invert(x, y0, y1);
    }
  }
}

int32_t Card_BinariseBlocks(int recWidth, int recHeight, LayoutRegion* blocks, int count,
                            int angleIndex, const uint8_t* grey, int width, int height, float r,
                            uint8_t** rec) {
  *rec = nullptr;
  if (grey == nullptr || width < 1 || height < 1 || recWidth < 1 || recHeight < 1 || count < 0)
    return kCardBadArgument;
  const int stride = BilevelStride(recWidth);
  auto* image = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(stride) * recHeight, 1));
  if (image == nullptr) return kCardNoMemory;
  std::vector<uint8_t> work;
  RotatedSampleCache cache;
  const bool upright = Card_IsUprightIndex(angleIndex);
  try {
    if (r != 1.0f)
      work.resize(std::max<size_t>(static_cast<size_t>(recWidth) * recHeight,
                                   static_cast<size_t>(width * r + 1) * static_cast<size_t>(height * r + 1)));
    if (!upright && r != 1.0f) {
      cache.width = static_cast<int>(width * r);
      cache.height = static_cast<int>(height * r);
      cache.values.resize(static_cast<size_t>(cache.width) * cache.height);
      cache.flags.assign(static_cast<size_t>(cache.width) * cache.height, 0);
    }
  } catch (const std::bad_alloc&) {
    std::free(image);
    return kCardNoMemory;
  }
  int met = 0;
  int32_t rc = 0;
  for (LayoutRegion* b = blocks; b != nullptr && met < count; b = b->next, ++met) {
    int uniform = 0;
    int value = 0;
    int32_t ink = 0;
    if (upright) {
      CardBox src = b->Box();
      const uint8_t* source = grey;
      int sw = width;
      int sh = height;
      src.left = std::max<int16_t>(src.left, 0);
      src.top = std::max<int16_t>(src.top, 0);
      src.right = std::min<int>(src.right, width - 1);
      src.bottom = std::min<int>(src.bottom, height - 1);
      if (src.right < src.left || src.bottom < src.top) continue;
      if (r != 1.0f) {
        int w2 = 0;
        int h2 = 0;
        rc = Card_ScaleBlock(grey, width, height, src, r, work.data(), &w2, &h2);
        if (rc != 0) break;
        int left = static_cast<int>(src.left * r);
        int top = static_cast<int>(src.top * r);
        w2 = std::min(w2, recWidth - left);
        h2 = std::min(h2, recHeight - top);
        if (w2 < 1 || h2 < 1) continue;
        b->SetBox({static_cast<int16_t>(left), static_cast<int16_t>(top),
                   static_cast<int16_t>(left + w2 - 1), static_cast<int16_t>(top + h2 - 1)});
        source = work.data();
        sw = static_cast<int>((src.right - src.left + 1) * r);
        sh = h2;
        src = {0, 0, static_cast<int16_t>(w2 - 1), static_cast<int16_t>(h2 - 1)};
      } else {
        src.right = std::min<int>(src.right, recWidth - 1);
        src.bottom = std::min<int>(src.bottom, recHeight - 1);
        if (src.right < src.left || src.bottom < src.top) continue;
        b->SetBox(src);
      }
      uint8_t* mask = nullptr;
      rc = Card_EdgeMask(source, sw, sh, src, &mask);
      if (rc != 0) break;
      rc = Card_ThresholdBlock(source, sw, sh, src, mask, image, stride, b->Box(), &uniform,
                               &value, &ink);
      std::free(mask);
      if (rc != 0) break;
    } else {
      CardBox box = b->Box();
      rc = Card_ThresholdRotatedBlock(image, recWidth, recHeight, &box, stride, grey, width,
                                      height, angleIndex, cache, r, &uniform, &ink);
      if (rc == kCardBadArgument) {
        rc = 0;
        continue;
      }
      if (rc != 0) break;
      b->SetBox(box);
    }
    b->level = static_cast<int16_t>(uniform);
    b->inkCount = ink;
  }
  if (rc == 0 && met < count) rc = kCardBadArgument;
  if (rc == 0) Card_FixInverseBlocks(image, recWidth, recHeight, blocks);
  *rec = image;
  return rc;
}
