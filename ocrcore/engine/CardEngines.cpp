/*
 * Keeps one changeable table of card engine calls, filled from a constant table of the linked
 * libraries on first use; assigning LinkedCardEngines() to it undoes a replacement.
 */
#include "engine/CardEngines.h"

namespace ocr {

const CardEngineTable& LinkedCardEngines() {
  static const CardEngineTable table{Card50_Initialize,  Card50_RecogniseSingleCardN,
                                     Card50_FreeImage,   Card50_UnInitialize,
                                     TQOCR_IdScanXInit,  TQOCR_IdScanXBoth,
                                     TQOCR_IdScanXExit};
  return table;
}

CardEngineTable& CardEngines() {
  static CardEngineTable table = LinkedCardEngines();
  return table;
}

}  // namespace ocr
