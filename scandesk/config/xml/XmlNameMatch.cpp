// Name comparison and hashing (see XmlNameMatch.h).
#include "config/xml/XmlNameMatch.h"

#include "config/xml/XmlChars.h"

using xml_detail::FoldAscii;

// An equal pair at or above 0x80 ends folding for the units after it: "Aé" matches "aé", but "éA"
// does not match "éa".
bool XmlCompareChars(const char16_t* a, const char16_t* b, size_t count, bool fold) {
  for (size_t i = 0; i < count; ++i) {
    char16_t x = a[i];
    char16_t y = b[i];
    if (x == y) {
      if (x >= 0x80) fold = false;
      continue;
    }
    if (!fold || FoldAscii(x) != FoldAscii(y)) return false;
  }
  return true;
}

unsigned XmlHashSum(std::u16string_view text, unsigned buckets) {
  unsigned sum = 0;
  for (char16_t c : text) sum += c;
  // Zero buckets yields 0 instead of dividing by zero.
  return buckets ? sum % buckets : 0;
}
