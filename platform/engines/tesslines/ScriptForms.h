// A Chinese character's form in the other script: the simplified form of a
// traditional character, or the traditional one of a simplified character
// that has only one. Only forms that the target script's character set
// (GB 2312 or Big5) holds and the source character's lacks are known.
#pragma once

#include <string>

namespace tesslines {

// One of the two below.
using ScriptForm = std::string (*)(const std::string& utf8);

// The simplified form of a traditional character; empty when it has none.
std::string SimplifiedForm(const std::string& utf8);
// The one traditional form of a simplified character; empty when it has
// none or more than one.
std::string TraditionalForm(const std::string& utf8);

}  // namespace tesslines
