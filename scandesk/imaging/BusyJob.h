// How the batch menu and the curves bar start their busy-dialog jobs: the
// job code and its five parameters go to a CDlg_Waitting run modally over
// the parent. Tests put their own runner in its place.
#pragma once

#include <functional>

#include "win/types.h"

class QWidget;

namespace imaging {

struct BusyJob {
  int code = 0;
  BYTE p1 = 0, p2 = 0, p3 = 0, p4 = 0, p5 = 0;
};

// Runs the job modally; the job's result (-1 when none ran).
int RunBusyJob(QWidget* parent, const BusyJob& job);

// Replaces the busy dialog (tests); an empty function restores it.
void SetBusyJobRunner(std::function<int(QWidget*, const BusyJob&)> runner);

}  // namespace imaging
