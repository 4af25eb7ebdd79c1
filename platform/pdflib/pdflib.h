// The PDF library of the export jobs: a document handle and a table of calls
// reached through PDF_get_api. Strings are wide (UTF-16) throughout.
//
// A document is written to a temporary file beside its target and renamed
// over it by PDF_end_document, so a document that is deleted without being
// ended, or fails to save, leaves no file and the old one untouched.
// Images: JPEG files are embedded as they are (DCT stream, no re-encode);
// other formats are decoded and encoded once, in memory, as JPEG. An image's
// natural size is its pixel size at its resolution stamp (72 dpi without one).
#pragma once

#include "win/types.h"

extern "C" {

typedef struct PDF_s PDF;

typedef struct PDFlib_api {
  PDF* (*PDF_new)(void);
  void (*PDF_delete)(PDF* p);
  // "errorpolicy": "return" (the only policy; calls report through results).
  void (*PDF_set_parameter)(PDF* p, const char16_t* key, const char16_t* value);
  // Document information ("Creator", "Author", "Title", ...).
  void (*PDF_set_info)(PDF* p, const char16_t* key, const char16_t* value);
  // 1 when the target's temporary file could be made, else 0.
  int (*PDF_begin_document)(PDF* p, const char16_t* filename, const char16_t* optlist);
  // "compress": 0 stores content streams plain, any other value deflates them.
  void (*PDF_set_value)(PDF* p, const char16_t* key, double value);
  // type "auto", "jpeg", "png", "bmp" or "tiff"; -1 on failure, else a handle.
  int (*PDF_load_image)(PDF* p, const char16_t* imagetype, const char16_t* filename,
                        const char16_t* optlist);
  // A width or height of 0 leaves the size to the next fit with "adjustpage".
  void (*PDF_begin_page_ext)(PDF* p, double width, double height, const char16_t* optlist);
  // Places the image with its lower left corner at (x, y). Options:
  // "adjustpage" sizes the page to the placed image; "scale=F" scales it.
  void (*PDF_fit_image)(PDF* p, int image, double x, double y, const char16_t* optlist);
  void (*PDF_close_image)(PDF* p, int image);
  void (*PDF_end_page_ext)(PDF* p, const char16_t* optlist);
  // 1 when the file was saved and renamed into place, else 0.
  int (*PDF_end_document)(PDF* p, const char16_t* optlist);
} PDFlib_api;

VX_EXPORT const PDFlib_api* PDF_get_api(void);

}  // extern "C"
