// A busy dialog stand-in for the OCR jobs: the texts shown, the result
// offers and the failures reported, in order.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "ocr/OcrJobs.h"

class RecordingHost : public OcrJobHost {
 public:
  void SetProgressText(const char* key) override { events.push_back(key); }
  void ResultReady(const std::u16string& path) override {
    events.push_back("open?");
    offered.push_back(path);
  }
  void ReportFailure(bool initFailed, int code) override {
    events.push_back(std::string(initFailed ? "init failed " : "failed ") + std::to_string(code));
  }
  void ReportBadSaveType(int saveType) override { events.push_back("bad save type " + std::to_string(saveType)); }
  bool CancelRequested() const override { return ++cancelPolls > cancelAfterPolls && cancelAfterPolls >= 0; }

  std::vector<std::string> events;
  std::vector<std::u16string> offered;
  int cancelAfterPolls = -1;
  mutable int cancelPolls = 0;
};
