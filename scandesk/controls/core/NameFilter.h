// Input rules of the image-name prefix field (CNumberEdit): the 32 refused
// characters and the 20-character cap, for every way text can enter it.
#pragma once

#include <string>
#include <string_view>

namespace controls {

inline constexpr int kMaxNameLength = 20;

// The characters not allowed in file names, further ASCII punctuation and
// full-width and CJK punctuation.
inline constexpr std::u16string_view kRefusedNameChars =
    u"\\/:*?\"<>|~!@#$%^&;,{}'\uFF1F\u3010\u3011\u3001\u2026\u2018\u3002\u300A\u300B\uFF1A";
static_assert(kRefusedNameChars.size() == 32);

bool IsRefusedNameChar(char16_t c);

// What of `typed` may enter a field of `currentLength` characters when
// `selectedLength` of them are replaced: the refused characters dropped,
// then as much as fits under the cap. Surrogate pairs stay whole.
std::u16string AcceptedNameInput(std::u16string_view typed, int currentLength,
                                 int selectedLength);

}  // namespace controls
