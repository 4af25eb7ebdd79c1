// Comparing and hashing names: shared by the scanner and the name tables.
#pragma once

#include <cstddef>
#include <string_view>

// Compares count units; with fold, ASCII letters compare without case until
// a pair of equal units at or above U+0080 has been met.
bool XmlCompareChars(const char16_t* a, const char16_t* b, size_t count, bool fold);

// Sum of the text's UTF-16 units modulo the bucket count.
unsigned XmlHashSum(std::u16string_view text, unsigned buckets);
