// The export dispatcher's entry. The format libraries come later; until then
// nothing is written.
#include "docwriter/docwriter.h"

int DocWriter(DocPage* /*pages*/, const char* /*outputPath*/, int /*typeCode*/) {
  return 0;
}
