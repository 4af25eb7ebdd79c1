/*
 * Runs a busy job through the replacement runner if one is set, otherwise through a modal
 * CDlg_Waitting.
 */
#include "imaging/BusyJob.h"

#include "jobs/CDlg_Waitting.h"

namespace imaging {
namespace {

// Returns a reference so that SetBusyJobRunner can assign to the one stored runner.
std::function<int(QWidget*, const BusyJob&)>& Runner() {
  static std::function<int(QWidget*, const BusyJob&)> runner;
  return runner;
}

}  // namespace

int RunBusyJob(QWidget* parent, const BusyJob& job) {
  if (Runner()) return Runner()(parent, job);
  CDlg_Waitting busy(parent);
  busy.SetJob(job.code, job.p1, job.p2, job.p3, job.p4, job.p5);
  busy.DoModal();
  return busy.jobResult;
}

void SetBusyJobRunner(std::function<int(QWidget*, const BusyJob&)> runner) { Runner() = std::move(runner); }

}  // namespace imaging
