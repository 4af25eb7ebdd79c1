// Rule characters written as text, turned into classes once.
#pragma once

#include <cstdint>
#include <string_view>

// The class drawn with a character (an ASCII character's own class), or
// kNoClass when no class holds it; the main range wins over its variants.
uint16_t Card_ClassOfChar(char16_t c);
// Whether code is the class of one of the characters.
bool Card_CodeIn(uint16_t code, std::u16string_view characters);
inline bool Card_CodeIs(uint16_t code, char16_t c) { return code == Card_ClassOfChar(c); }
// The class of the variant range (6721..8794) drawn with the same code as
// cls; cls when there is none.
uint16_t Card_SecondShape(uint16_t cls);
