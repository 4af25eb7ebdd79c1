// Escaping and decoding of XML text: the predefined entity references on
// the way out; character references and the HTML 4 entity names (plus
// "apos") on the way in. Also the two small helpers the scanner and the
// name tables share.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// '<', '&' and '>' become references; the attribute form also escapes the
// double quote and the apostrophe. Nothing else changes.
std::u16string XmlEscapeText(std::u16string_view text, bool attributeForm);

// Decodes every reference in the text. A reference that names nothing (no
// ';' within reach, an unknown name, a value of 0, a code point that is no
// Unicode scalar value) leaves its '&' as an ordinary character.
std::u16string XmlUnescapeText(std::u16string_view text);
// Appends the decoded text to out (no allocation beyond out's growth).
void XmlUnescapeAppend(std::u16string_view text, std::u16string& out);

// Compares count units; with fold, ASCII letters compare without case until
// a pair of equal units at or above U+0080 has been met.
bool XmlCompareChars(const char16_t* a, const char16_t* b, size_t count, bool fold);

// Sum of the text's UTF-16 units modulo the bucket count.
unsigned XmlHashSum(std::u16string_view text, unsigned buckets);
