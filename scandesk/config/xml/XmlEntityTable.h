// Named character references: the HTML 4 entity set and "apos".
#pragma once

#include <string_view>

namespace xml_detail {

// Code point of a reference name as written (up to 9 ASCII characters), or
// 0. Names are matched without case; where two entities differ only in case
// (Agrave and agrave), the one spelt exactly as written wins.
char32_t LookupEntity(std::u16string_view nameAsWritten);

}  // namespace xml_detail
