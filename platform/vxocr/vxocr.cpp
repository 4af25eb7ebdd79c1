/*
 * Answers both calls with a constant 0 and keeps no state.
 */
#include "vxocr/vxocr.h"

extern "C" {

int vxocrStopOcrDiscern_AppendMode() { return 0; }

int vxocrDeinitOcr() { return 0; }

}
