// How a panel runs a long operation: the job code and its five parameters go
// to the busy dialog, run modally over the main window. The main dialog
// implements it.
#pragma once

#include "win/types.h"

struct BusyJob {
  int code = 0;
  BYTE p1 = 0, p2 = 0, p3 = 0, p4 = 0, p5 = 0;
};

class BusyJobs {
 public:
  virtual ~BusyJobs() = default;

  // Runs the job modally; the job's result (-1 when none ran).
  virtual int RunBusyJob(const BusyJob& job) = 0;
};
