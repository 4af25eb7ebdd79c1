#include "win/claimablejobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using win::ClaimableJob;

// A job nobody posted is run by its waiter, once; a later claim (a worker
// that comes to it late) and a drop change nothing.
TEST(ClaimableJobs, TheWaiterRunsAJobNoWorkerBegan) {
  int runs = 0;
  std::thread::id ranOn;
  ClaimableJob job([&] {
    ++runs;
    ranOn = std::this_thread::get_id();
  });
  job.Finish();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_FALSE(job.Claim());
  job.Drop();
  job.Finish();
  EXPECT_EQ(runs, 1);
}

// Work that throws ends the job: its waiter gets the exception, and later
// waits return.
TEST(ClaimableJobs, WorkThatThrowsLeavesTheJobDone) {
  ClaimableJob job([] { throw std::runtime_error("no flush"); });
  EXPECT_THROW(job.Finish(), std::runtime_error);
  job.Finish();
  job.Drop();
}

TEST(ClaimableJobs, ADroppedJobNeverRuns) {
  std::atomic<int> runs{0};
  auto job = std::make_shared<ClaimableJob>([&] { ++runs; });
  job->Drop();
  win::PostToWorkers(job);
  EXPECT_FALSE(job->Claim());
  job->Finish();
  EXPECT_EQ(runs.load(), 0);
}

// A job a worker is running is waited for, not run again: Finish and Drop
// return only once its work is done.
TEST(ClaimableJobs, AJobAWorkerBeganIsWaitedFor) {
  if (win::WorkerCount() == 0) GTEST_SKIP() << "no worker could be started";
  std::atomic<bool> begun{false}, release{false};
  std::atomic<int> runs{0};
  auto job = std::make_shared<ClaimableJob>([&] {
    begun = true;
    begun.notify_all();
    release.wait(false);
    ++runs;
  });
  win::PostToWorkers(job);
  begun.wait(false);
  EXPECT_FALSE(job->Claim());
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // mostly after the drop began to wait
    release = true;
    release.notify_all();
  });
  job->Drop();
  EXPECT_EQ(runs.load(), 1);
  job->Finish();
  EXPECT_EQ(runs.load(), 1);
  releaser.join();
}

// Many jobs at once, more than there are workers: each runs exactly once,
// by a worker or by its waiter, and its work is seen once Finish returns.
TEST(ClaimableJobs, EveryPostedJobRunsOnceWhoeverTakesIt) {
  constexpr int kJobs = 200;
  std::vector<int> done(kJobs, 0);
  std::vector<std::shared_ptr<ClaimableJob>> jobs;
  for (int i = 0; i < kJobs; ++i) {
    jobs.push_back(std::make_shared<ClaimableJob>([&done, i] { ++done[static_cast<size_t>(i)]; }));
    win::PostToWorkers(jobs.back());
  }
  for (int i = 0; i < kJobs; ++i) {
    jobs[static_cast<size_t>(i)]->Finish();
    EXPECT_EQ(done[static_cast<size_t>(i)], 1) << i;
  }
}

}  // namespace
