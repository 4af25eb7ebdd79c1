/*
 * Runs ocrcore recognitions on a worker thread that sleeps until it is woken. A pass takes the
 * queue as it stands: a single job goes through RecognizeJob, two or more are merged into one
 * output by RecognizeAllToOneFile. Both leave a result code and output path for the caller, and
 * the done event ends its wait. The order is configure, Start, queue, Wake, WaitDone, read the
 * result, then Stop and WaitDone again. The mutex guards the queue, output folder and results; the
 * stop and cancel flags are atomics.
 */
#include "ocr/LocalOcrWorker.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "win/codepage.h"
#include "win/paths.h"
#include "win/strings.h"

namespace {

constexpr std::chrono::milliseconds kIdleWait{600000};

using win::Lower;

// "%04d%02d%02d-%02d%02d%02d" of the local time.
std::u16string Stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // 15 characters plus the terminator, such as 20240131-090507; tm_year counts from 1900 and
  // tm_mon from 0, hence the two corrections.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  return win::Utf8ToUtf16(buf);
}

// The file name without its folder and without the part from its last ".".
std::u16string BaseName(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"/\\");
  std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
  // The search runs on the name alone, so a dot in a folder does not count: "/in.d/page.01.jpg"
  // gives "page.01".
  const size_t dot = name.rfind(u'.');
  return dot == std::u16string::npos ? name : name.substr(0, dot);
}

// A lone surrogate has no form in any 8-bit code page; the conversion would
// pass a different name.
bool HasLoneSurrogate(const std::u16string& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) return true;
      // Steps over the low half of a valid pair, which the next round would otherwise report as
      // lone.
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return true;
    }
  }
  return false;
}

}  // namespace

LocalOcrWorker::LocalOcrWorker(const OcrExports& exports) : exports_(exports) {}

LocalOcrWorker::~LocalOcrWorker() {
  if (!thread_.joinable()) return;
  Stop();
  thread_.join();
}

// Simplified Chinese reads with recognition index 0; index 1 is the
// traditional-Chinese engine, which "chinesetaiwan" and unknown names get.
void LocalOcrWorker::SetLanguage(const std::u16string& language) {
  if (language.empty()) return;
  static const struct {
    const char16_t* name;
    int output;
    int recognition;
  } kLanguages[] = {{u"chineseprc", 0, 0}, {u"chinesetaiwan", 0, 1}, {u"english", 3, 2},
                    {u"japanese", 4, 3},   {u"korean", 5, 4}};
  const std::u16string name = Lower(language);
  // Preset for names missing from the table; a match below overwrites both indexes, so "English"
  // ends with output 3 and recognition 2.
  outputLangIndex_ = 0;
  recogLangIndex_ = 1;
  for (const auto& l : kLanguages)
    if (name == l.name) {
      outputLangIndex_ = l.output;
      recogLangIndex_ = l.recognition;
    }
}

int LocalOcrWorker::Start() {
  if (thread_.joinable()) return 0;
  // Cleared before the thread exists, because its loop tests the stop flag first and would end at
  // once on an old value.
  stopRequested_ = false;
  cancelRequested_ = false;
  std::string folder = win::ProgramFolder();
  if (folder.empty() || folder.back() != '/') folder += '/';
  // The thread starts before the engine is initialised but sleeps until Wake or Stop, so it makes
  // no recognition call meanwhile. Language and format are read here, so they must be set before
  // Start.
  thread_ = std::thread(ThreadProc, this);
  const int result = exports_.init(folder.data(), static_cast<unsigned>(outputLangIndex_), recogLangIndex_,
                                   TextCodeIndex(outputFormat_));
  initResult_ = result;
  if (result != 0) return -1;
  exports_.setCallBack(nullptr, progressCallback_);
  return 0;
}

void LocalOcrWorker::SetOutputDir(const std::u16string& folder) {
  std::lock_guard<std::mutex> lock(mutex_);
  outputDir_ = folder;
}

void LocalOcrWorker::AddJob(const std::u16string& source, const std::u16string& target) {
  std::lock_guard<std::mutex> lock(mutex_);
  jobs_.push_back({source, target});
}

void LocalOcrWorker::Wake() {
  cancelRequested_ = false;
  wakeEvent_.Set();
}

void LocalOcrWorker::WaitDone() {
  // Without a thread nobody would signal the event, so this returns at once. Each signal releases
  // one wait, so a pass and the later shutdown need a WaitDone each.
  if (thread_.joinable()) doneEvent_.Wait();
}

void LocalOcrWorker::Stop() {
  // Both flags are set before the signal, so the woken thread sees them. A recognition already
  // running is not interrupted by them; the loop ends after it returns.
  stopRequested_ = true;
  cancelRequested_ = true;
  wakeEvent_.Set();
}

int LocalOcrWorker::LastResult() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastResult_;
}

std::u16string LocalOcrWorker::OutputPath() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return outputPath_;
}

std::vector<std::u16string> LocalOcrWorker::RefusedPaths() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return refused_;
}

size_t LocalOcrWorker::QueuedJobs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return jobs_.size();
}

std::u16string LocalOcrWorker::SingleExtension(int format) {
  switch (format) {
    case kOcrFormatPdf: return u"pdf";
    case kOcrFormatRtf:
    case kOcrFormatRtfSingle: return u"rtf";
    case kOcrFormatXls: return u"xls";
    case kOcrFormatTxt: return u"txt";
    default: return u"";
  }
}

std::u16string LocalOcrWorker::CombinedExtension(int format) {
  return format == kOcrFormatRtfSingle ? std::u16string() : SingleExtension(format);
}

int LocalOcrWorker::ThreadProc(LocalOcrWorker* worker) {
  worker->Run();
  return 0;
}

void LocalOcrWorker::Run() {
  // A pass starts on a wake-up (or when the idle wait runs out), never while
  // the job is still queueing: the files queued before Wake go together.
  while (!stopRequested_) {
    // The result is ignored on purpose: a timeout looks at the queue just as a wake-up does.
    wakeEvent_.WaitFor(kIdleWait);
    if (stopRequested_) break;
    std::unique_lock<std::mutex> lock(mutex_);
    const size_t queued = jobs_.size();
    // An empty queue signals no completion, so a caller that woke the worker with nothing queued
    // would wait on until Stop.
    if (queued == 0) continue;
    // Nothing may leave this thread (the program would end): a pass that
    // throws ends as a call the exports could not finish.
    try {
      if (queued == 1) {
        if (cancelRequested_) {
          jobs_.clear();
          lock.unlock();
        } else {
          const OcrJob job = jobs_.front();
          jobs_.pop_front();
          // The recognition takes mutex_ itself, which is not recursive, and may run long; the
          // caller can still queue files or read results meanwhile.
          lock.unlock();
          RecognizeJob(job);
        }
      } else {
        lock.unlock();
        RecognizeAllToOneFile();
      }
    } catch (...) {
      // The exception may come from copying the job with the lock still held, and Finish locks the
      // same mutex.
      if (lock.owns_lock()) lock.unlock();
      Finish(kOcrCancelled, {});
    }
    doneEvent_.Set();
  }
  // Reached once the loop has ended, so no recognition is running. The signal after it releases
  // the WaitDone that follows Stop.
  exports_.term();
  doneEvent_.Set();
}

bool LocalOcrWorker::ToSystemPath(const std::u16string& path, std::string* out) {
  bool lost = HasLoneSurrogate(path);
  if (!lost) *out = win::FromUtf16(path, CP_ACP, &lost);
  // An embedded null is refused because ocrcore takes plain char pointers and would see a shorter
  // name. Callers must not hold mutex_, since a refusal locks it to note the path.
  if (!lost && !out->empty() && out->find('\0') == std::string::npos) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  refused_.push_back(path);
  return false;
}

void LocalOcrWorker::Finish(int result, const std::u16string& outputPath) {
  std::lock_guard<std::mutex> lock(mutex_);
  lastResult_ = result;
  outputPath_ = outputPath;
}

void LocalOcrWorker::RecognizeJob(const OcrJob& job) {
  std::u16string target = job.target;
  if (target.empty()) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The folder is joined without a separator, so it must end in one. With "/out/", source
    // "/in/p1.jpg" and the text format this gives "/out/p1-[20240131-090507].txt".
    target = outputDir_ + BaseName(job.source) + u"-[" + Stamp() + u"]." + SingleExtension(outputFormat_);
  }
  if (initResult_ != 0) return Finish(kOcrWorkerNotStarted, target);
  std::string source, output;
  if (!ToSystemPath(job.source, &source) || !ToSystemPath(target, &output))
    return Finish(kOcrPathNotPassed, target);
  int result = 0;
  // The OCR option counts for the two Chinese engines alone; with another language it is ignored
  // and mode 1 is used.
  if (!Chinese()) {
    result = exports_.recognizeFile(source.data(), output.data(), 0, 1);
  } else {
    std::vector<char*> one{source.data()};
    switch (ocrOption_) {
      case 1: result = exports_.recognizeFile(source.data(), output.data(), 0, 2); break;
      case 2: result = exports_.multiNameCard(1, one.data(), output.data()); break;
      case 3: result = exports_.multiIdCard(1, one.data(), output.data()); break;
      default: result = exports_.recognizeFile(source.data(), output.data(), 0, 1); break;
    }
  }
  Finish(result, target);
}

void LocalOcrWorker::RecognizeAllToOneFile() {
  std::deque<OcrJob> queued;
  std::u16string target;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Takes the whole queue in one step under the lock; files added from now on belong to a later
    // pass.
    queued.swap(jobs_);
    target = outputDir_ + u"[" + Stamp() + u"]." + CombinedExtension(outputFormat_);
  }
  if (initResult_ != 0) return Finish(kOcrWorkerNotStarted, target);
  std::string output;
  if (!ToSystemPath(target, &output)) return Finish(kOcrPathNotPassed, target);
  // Every queued file goes into the one call; targets of the jobs are not used.
  std::vector<std::string> names;
  names.reserve(queued.size());
  for (const OcrJob& job : queued) {
    if (cancelRequested_ || stopRequested_) {
      // Dropping the names already converted makes a cancelled pass end below without calling
      // ocrcore.
      names.clear();
      break;
    }
    std::string name;
    // A source that cannot be passed is noted and left out, and the remaining files are still
    // recognised.
    if (ToSystemPath(job.source, &name)) names.push_back(std::move(name));
  }
  if (names.empty()) {
    // Cancelled, or no source could be passed: nothing is recognised.
    return Finish(cancelRequested_ || stopRequested_ ? kOcrCancelled : kOcrPathNotPassed, target);
  }
  std::vector<char*> list;
  list.reserve(names.size());
  // These pointers lead into the strings in names, which must not grow or change until the call
  // returns.
  for (std::string& n : names) list.push_back(n.data());
  const int n = static_cast<int>(list.size());
  int result = 0;
  if (!Chinese()) {
    result = exports_.recognizeMultiFile(n, list.data(), output.data(), 0, 1);
  } else {
    switch (ocrOption_) {
      case 1: result = exports_.recognizeMultiFile(n, list.data(), output.data(), 0, 2); break;
      case 2: result = exports_.multiNameCard(n, list.data(), output.data()); break;
      case 3: result = exports_.multiIdCard(n, list.data(), output.data()); break;
      default: result = exports_.recognizeMultiFile(n, list.data(), output.data(), 0, 1); break;
    }
  }
  Finish(result, target);
}
