// A recording stand-in of ocrcore's exports: every call with its arguments
// and thread, a settable result per call.
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ocr/OcrExports.h"

namespace recording {

struct Call {
  std::string name;
  std::vector<std::string> files;  // image files (or the data folder for init)
  std::string output;
  std::vector<int> numbers;        // indexes, deskew and mode
  std::thread::id thread;
};

struct Recorder {
  std::mutex mutex;
  std::vector<Call> calls;
  int initResult = 0;
  int recognitionResult = 0;
  OcrProgressProc progress = nullptr;

  void Reset() {
    std::lock_guard<std::mutex> lock(mutex);
    calls.clear();
    initResult = 0;
    recognitionResult = 0;
    progress = nullptr;
  }
  std::vector<Call> Calls() {
    std::lock_guard<std::mutex> lock(mutex);
    return calls;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (const Call& c : Calls()) out.push_back(c.name);
    return out;
  }
};

Recorder& The();
OcrExports Exports();

}  // namespace recording
