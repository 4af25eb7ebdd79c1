// What a screen recording did, for the benchmark: screens grabbed, frame
// slots the grab thread gave up or filled late, and the recorder's counts of
// the last recording that stopped. Not exported: the static
// library holds it.
#pragma once

#include <cstdint>

#include "encoder/Recorder.h"

namespace snapgrab {

struct Stats {
  int64_t grabbed = 0;
  int64_t skipped = 0;  // slots given up, more than a second behind
  int64_t late = 0;     // grabs made a whole period or more after their slot was due
  encoder::RecorderStats recorder;
};

bool SessionStats(int handle, Stats& out);

}  // namespace snapgrab
