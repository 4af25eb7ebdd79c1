// The 67 narrow-character templates: each letter rendered in the training
// fonts, sampled to 32 x 32 and reduced to its four depth profiles (nibbles
// capped at 14; 15 where the fonts disagree).
#pragma once

#include <string>

namespace idscanx::model {

// Writes the templates as a C++ include (67 rows of 64 bytes).
bool WriteNarrowTemplates(const std::string& path);

}  // namespace idscanx::model
