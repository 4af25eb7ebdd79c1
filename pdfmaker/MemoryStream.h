// Growable byte buffer the PDF writer builds content and the whole document
// in. The byte after the data is always 0; growth doubles up to 64 KiB and
// then steps by 64 KiB, so large documents do not over-allocate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pdfmaker {

class MemoryStream {
 public:
  static constexpr uint32_t kGuard = 0xA5B5CAFE;

  MemoryStream();  // 256 bytes; Valid() false when that failed
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;
  ~MemoryStream();

  bool Valid() const { return guard_ == kGuard && buffer_ != nullptr; }
  // Appends; false when the buffer cannot grow (the stream stays as it was).
  bool Write(const void* data, size_t size);
  bool Write(std::string_view s) { return Write(s.data(), s.size()); }
  bool WriteByte(uint8_t b) { return Write(&b, 1); }
  void Clear();

  const char* data() const { return buffer_; }
  size_t size() const { return length_; }
  size_t capacity() const { return capacity_; }

 private:
  uint32_t guard_ = kGuard;
  char* buffer_ = nullptr;
  size_t length_ = 0;
  size_t capacity_ = 0;
};

}  // namespace pdfmaker
