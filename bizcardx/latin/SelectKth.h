// Partial selection on 16-bit values.
#pragma once

#include <cstdint>

// Reorders values[0..n) so that positions a..b hold the values a full
// ascending sort would put there, nothing before a is larger and nothing
// after b smaller. Requires 0 <= a <= b <= n - 1.
void SelectKthShort(int16_t* values, int n, int a, int b);
