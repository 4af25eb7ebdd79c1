/*
 * Keeps a malloc'd buffer with a zero byte after its data, growing it in Write and rewinding it in
 * Clear, which keeps the capacity.
 */
#include "MemoryStream.h"

#include <cstdlib>
#include <cstring>

namespace pdfmaker {

MemoryStream::MemoryStream() {
  buffer_ = static_cast<char*>(std::malloc(256));
  if (buffer_ != nullptr) {
    capacity_ = 256;
    buffer_[0] = 0;
  }
}

MemoryStream::~MemoryStream() {
  std::free(buffer_);
  guard_ = 0;
}

bool MemoryStream::Write(const void* data, size_t size) {
  if (!Valid()) return false;
  // Leaves room for the terminator, so the sum below cannot wrap.
  if (size > SIZE_MAX - length_ - 1) return false;
  const size_t need = length_ + size + 1;
  if (need > capacity_) {
    size_t cap = capacity_;
    while (cap < need) {
      const size_t step = cap <= 0xFFFF ? cap : 0x10000;
      if (cap > SIZE_MAX - step) return false;
      cap += step;
    }
    // A failed realloc leaves the old block intact, so buffer_ is replaced only after success.
    char* grown = static_cast<char*>(std::realloc(buffer_, cap));
    if (grown == nullptr) return false;
    buffer_ = grown;
    capacity_ = cap;
  }
  if (size > 0) std::memcpy(buffer_ + length_, data, size);
  length_ += size;
  buffer_[length_] = 0;
  return true;
}

void MemoryStream::Clear() {
  if (!Valid()) return;
  length_ = 0;
  buffer_[0] = 0;
}

}  // namespace pdfmaker
