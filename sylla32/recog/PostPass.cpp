// Stand-in until re-segmentation, dictionary verification and the final
// clean-ups arrive: only the word segmentation runs.
#include "recog/PostPass.h"

#include "sylla32/sylla32.h"

namespace sylla32 {

int PostProcessResult(_regioninfo* result, const uint8_t*, int, int, WorkContext*) {
  if (result == nullptr) return -1;
  if (result->flags != 1) KRWordSeg(result);
  return 0;
}

}  // namespace sylla32
