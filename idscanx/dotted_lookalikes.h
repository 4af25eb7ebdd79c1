// Characters drawn as a look-alike with a dot or tick over its top bar (广
// and 厂, 白 and 日, 主 and 王, 方 and 万, 户 and 尸, 自 and 目). A face
// that joins the dot to the bar gives the dotted glyph the outline of its
// plain look-alike, which the classifier then reads first; the mark
// standing above the bar tells the two apart.
#pragma once

#include <cstdint>

#include "char_record.h"

namespace idscanx {

// Whether the glyph in columns x0..x0+w-1, rows y0..y0+h-1 of a 0/1 image
// (`stride` bytes a row) has a mark above its top bar: its first rows hold
// a narrow mark inside the span of a bar at least half as wide as the glyph
// that starts below them, within its top third.
bool HasMarkAboveTopBar(const uint8_t* image, int stride, int x0, int y0, int w, int h);

// A record read first as the plain character of such a pair whose glyph has
// the mark reads as the dotted one, at the plain one's distance, the plain
// one after it.
void ReadDottedLookAlikes(CharRecord* records, int count, const uint8_t* image, int stride);

}  // namespace idscanx
