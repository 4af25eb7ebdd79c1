/*
 * Fills the call table with ocrcore's exports, in the struct's member order.
 */
#include "ocr/OcrExports.h"

OcrExports OcrcoreExports() {
  return {TQOCRInit70,       TQOCRTerm70,          TQOCRRecognizeFile70, TQOCRRecognizeMultiFile70,
          TQOCRMultiIDCard70, TQOCRMultiNameCard70, TQOCRSetCallBack70};
}
