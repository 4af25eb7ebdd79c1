// The camera maker's OCR add-on runtime, as far as the scanner program uses
// it: stop and shut-down, both without arguments. Nothing on this platform
// starts an add-on recognition, so both have nothing to stop and report
// success.
#pragma once

#include "win/types.h"

extern "C" {
VX_EXPORT int vxocrStopOcrDiscern_AppendMode();
VX_EXPORT int vxocrDeinitOcr();
}
