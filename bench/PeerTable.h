// Console output plus what each benchmark measured, so that a benchmark can
// print its figures beside its peer's: the ratio, and what differs between
// the two. The median is kept when runs are repeated.
//
//   bench::PeerTable table;
//   benchmark::RunSpecifiedBenchmarks(&table);
//   table.Compare("BM_Ours", "BM_Peer", bench::PeerTable::kCpuTime, "what differs");
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

class PeerTable : public benchmark::ConsoleReporter {
 public:
  static constexpr const char* kCpuTime = "cpu_time";
  static constexpr const char* kRealTime = "real_time";

  PeerTable() : ConsoleReporter(OO_None) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred || !(r.aggregate_name.empty() || r.aggregate_name == "median")) continue;
      // By the function's name, and by the full name (arguments and all).
      for (const std::string& name : {r.run_name.function_name, r.run_name.str()}) {
        std::map<std::string, double>& row = rows_[name];
        row[kCpuTime] = r.GetAdjustedCPUTime();
        row[kRealTime] = r.GetAdjustedRealTime();
        for (const auto& [counter, value] : r.counters) row[counter] = value.value;
      }
    }
  }

  // The figure `what` of one benchmark, named by its function or in full
  // ("BM_Name/arg:1/iterations:1/real_time"): a time in its own unit, or a
  // counter.
  bool Get(const std::string& benchmark, const std::string& what, double& value) const {
    const auto row = rows_.find(benchmark);
    if (row == rows_.end()) return false;
    const auto it = row->second.find(what);
    if (it == row->second.end()) return false;
    value = it->second;
    return true;
  }

  // Prints "ours / peer" for `what`, with the goal when there is one (> 0)
  // and what differs between the two. Nothing when either did not run.
  void Compare(const std::string& ours, const std::string& peer, const std::string& what, const char* differs,
               double goal = 0) const {
    double a = 0, b = 0;
    if (!Get(ours, what, a) || !Get(peer, what, b) || b <= 0) return;
    std::printf("%s / %s, %s: %.3g / %.3g = %.2f", ours.c_str(), peer.c_str(), what.c_str(), a, b, a / b);
    if (goal > 0) std::printf(" (goal: at most %.2f)", goal);
    std::printf("\n  differs: %s\n", differs);
  }

 private:
  std::map<std::string, std::map<std::string, double>> rows_;
};

}  // namespace bench
