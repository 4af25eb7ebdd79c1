// Escaping and decoding of XML text: the predefined entity references on
// the way out; character references and the HTML 4 entity names (plus
// "apos") on the way in.
#pragma once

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
