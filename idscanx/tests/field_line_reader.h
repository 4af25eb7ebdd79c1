// A rendered field line read by the line engine with the model loaded.
#pragma once

#include <string>

#include "field_line_renderer.h"

namespace idscanx::fixture {

// The characters the engine reads in the image, spaces left out; `lines`
// reads it as a block of lines rather than one line.
std::u16string ReadFieldText(const FieldImage& img, bool lines = false);

}  // namespace idscanx::fixture
