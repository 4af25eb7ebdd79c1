// The packed 1-bit images of a block's unresolved glyphs, kept by the
// recognition passes and owned by the pool.
#pragma once

#include "latin/Containers.h"

extern PtrArray* Latin_WordImagePool;

// Frees every image, the storage and the record; the pointer becomes null.
void Latin_FreeWordImagePool();
// Frees every image and shrinks the storage back to one growth step.
void Latin_ResetWordImagePool();
