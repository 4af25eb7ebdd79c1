// Text encodings of XML files: the encoding named in a text, the code page
// of an encoding name, the UTF-8 test and the converter between a file's
// bytes and the document's UTF-16 text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The built-in UTF-32 code (names beginning "UTF-32"), little-endian units.
inline constexpr unsigned kXmlUtf32Code = 0x7FFF0020;

// The code page of an encoding name: the system ANSI code page for the
// empty name, kXmlUtf32Code for names beginning "UTF-32", else the table's
// page for the name folded to small ASCII letters; nothing for a name the
// table does not hold.
std::optional<unsigned> XmlEncodingCodePage(std::u16string_view name);

// The encoding a text names in its XML declaration (or in an HTML meta
// charset); empty when it names none.
std::u16string XmlEncodingFromText(std::u16string_view text);

// Bytes up to the end or the first zero byte form well-shaped UTF-8
// sequences (lead bits tell the length; followers have the top bit set).
bool XmlIsValidUtf8(const char* bytes, size_t count);

// Converts between an encoding and UTF-16 (the name "UTF-16"), or between
// two encodings through UTF-16. Convert(nullptr) gives the result length in
// target units; Convert(buffer) writes that many units.
class XmlTextConverter {
 public:
  XmlTextConverter(std::u16string_view sourceEncoding, std::u16string_view targetEncoding,
                   const void* source, size_t sourceUnits);
  size_t Convert(void* target);
  // The conversion replaced a character the target cannot hold.
  bool LostCharacter() const { return lost_; }

 private:
  void Run();

  std::u16string source_;
  std::u16string target_;
  const void* data_;
  size_t units_;
  bool done_ = false;
  bool lost_ = false;
  std::u16string wide_;
  std::string bytes_;
  bool wideResult_ = false;
};
