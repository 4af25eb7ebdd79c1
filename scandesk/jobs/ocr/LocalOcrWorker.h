// LocalOcrWorker: drives ocrcore for one OCR run of a busy-dialog job. The
// job configures it and starts it (ocrcore is initialised on the job's
// thread), queues page files, wakes it and waits for the pass to finish;
// the worker's own thread recognises the queue, one file alone or all files
// into one combined output, and shuts ocrcore down when it is stopped.
#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ocr/AutoResetEvent.h"
#include "ocr/OcrExports.h"

// One queued page file; an empty target lets the worker name the output.
struct OcrJob {
  std::u16string source;
  std::u16string target;
};

// Output formats of SetOutputFormat.
inline constexpr int kOcrFormatPdf = 0;
inline constexpr int kOcrFormatRtf = 1;
inline constexpr int kOcrFormatXls = 2;
inline constexpr int kOcrFormatRtfSingle = 4;
inline constexpr int kOcrFormatTxt = 5;

// lastResult when a recognition was refused without calling ocrcore: the
// engine did not start, or a path has no form in the system code page.
inline constexpr int kOcrWorkerNotStarted = -1;
inline constexpr int kOcrPathNotPassed = -2;

class LocalOcrWorker {
 public:
  explicit LocalOcrWorker(const OcrExports& exports = OcrcoreExports());
  LocalOcrWorker(const LocalOcrWorker&) = delete;
  LocalOcrWorker& operator=(const LocalOcrWorker&) = delete;
  // Stops the worker and waits for its thread (and a running recognition).
  ~LocalOcrWorker();

  void SetProgressCallback(OcrProgressProc progress) { progressCallback_ = progress; }
  void SetOutputFormat(int format) { outputFormat_ = format; }
  // Language name (any case) -> ocrcore's output and recognition indexes;
  // an empty name changes nothing.
  void SetLanguage(const std::u16string& language);
  void SetOcrOption(int option) { ocrOption_ = option; }
  // Starts the thread and initialises ocrcore on the calling thread: 0 when
  // the engine is ready or the worker had started already, -1 when the
  // initialisation failed (InitResult() holds its code).
  int Start();
  void SetOutputDir(const std::u16string& folder);
  void AddJob(const std::u16string& source, const std::u16string& target);
  // Lets the worker run a pass over the queue.
  void Wake();
  // Waits for the end of a pass, or for the end of the thread after Stop.
  void WaitDone();
  // Ends the thread's loop (dropping what is queued); ocrcore is shut down
  // on the worker's thread. Follow with WaitDone.
  void Stop();

  int InitResult() const { return initResult_.load(); }
  int LastResult() const;
  std::u16string OutputPath() const;
  // Sources and targets left out because they have no 8-bit form.
  std::vector<std::u16string> RefusedPaths() const;
  int OutputLangIndex() const { return outputLangIndex_; }
  int RecogLangIndex() const { return recogLangIndex_; }
  size_t QueuedJobs() const;

  // Extensions of generated names by output format.
  static std::u16string SingleExtension(int format);
  static std::u16string CombinedExtension(int format);
  // ocrcore's text-code index for a format.
  static unsigned TextCodeIndex(int format) { return format == kOcrFormatPdf ? 1 : 2; }

 private:
  static int ThreadProc(LocalOcrWorker* worker);
  void Run();
  void RecognizeJob(const OcrJob& job);
  void RecognizeAllToOneFile();
  bool Chinese() const { return recogLangIndex_ == 0 || recogLangIndex_ == 1; }
  // The 8-bit form of `path`; false (and the path noted) when it has none.
  bool ToSystemPath(const std::u16string& path, std::string* out);
  void Finish(int result, const std::u16string& outputPath);

  const OcrExports exports_;
  std::atomic<int> initResult_{0};
  int ocrOption_ = 0;
  int outputLangIndex_ = 0;
  int recogLangIndex_ = 0;
  int outputFormat_ = 0;
  OcrProgressProc progressCallback_ = nullptr;

  mutable std::mutex mutex_;  // guards everything below up to the events
  std::deque<OcrJob> jobs_;
  std::u16string outputDir_;
  int lastResult_ = 0;
  std::u16string outputPath_;
  std::vector<std::u16string> refused_;

  std::thread thread_;
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> cancelRequested_{false};
  AutoResetEvent wakeEvent_;
  AutoResetEvent doneEvent_;
};
