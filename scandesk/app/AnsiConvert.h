// Hands wide texts (paths mostly) to the 8-bit interfaces of the OCR and
// imaging side, in the system code page.
#pragma once

#include <string>

// Converts `text` into `buffer` (of `size` bytes) with its terminating zero
// and returns false. Returns true, leaving the buffer untouched, when it is
// too small; so a caller's zero-filled buffer then stays empty.
bool CStringToAnsi(std::u16string text, char* buffer, unsigned size);
