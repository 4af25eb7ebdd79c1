// A locked, checked view of a packed bitmap handle: its rows from the top
// of the picture, without copying them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/DibHeader.h"
#include "win/globalmem.h"

namespace ocr {

class PageDibView {
 public:
  explicit PageDibView(HGLOBAL dib) : lock_(dib) {
    if (!lock_ || !CheckDibHeader(lock_.as<const uint8_t>(), GlobalSize(dib), &layout_) ||
        layout_.compressed)
      return;
    uint8_t* bits = lock_.as<uint8_t>() + layout_.sourceBits;
    const ptrdiff_t row = layout_.rowBytes;
    const int32_t h = layout_.header.biHeight;
    top_ = layout_.topDown ? bits : bits + row * (h - 1);
    step_ = layout_.topDown ? row : -row;
    ok_ = true;
  }

  explicit operator bool() const { return ok_; }
  int32_t Width() const { return layout_.header.biWidth; }
  int32_t Height() const { return layout_.header.biHeight; }
  int BitCount() const { return layout_.header.biBitCount; }
  const BITMAPINFOHEADER& Header() const { return layout_.header; }
  const DibLayout& Layout() const { return layout_; }
  const uint8_t* Base() const { return lock_.as<const uint8_t>(); }
  // Row y of the picture (0 = top) and the signed step between rows.
  uint8_t* Row(int32_t y) const { return top_ + step_ * y; }
  const uint8_t* Top() const { return top_; }
  ptrdiff_t Step() const { return step_; }

 private:
  win::GlobalLockGuard lock_;
  DibLayout layout_;
  uint8_t* top_ = nullptr;
  ptrdiff_t step_ = 0;
  bool ok_ = false;
};

}  // namespace ocr
