// The encoding-name table behind XmlEncodingCodePage (data only).
#pragma once

#include <cstddef>
#include <string_view>

namespace xml_detail {

struct XmlEncodingName {
  std::u16string_view name;  // folded to small ASCII letters
  unsigned codePage;
};

extern const XmlEncodingName kXmlEncodingNames[];
extern const size_t kXmlEncodingNameCount;

}  // namespace xml_detail
