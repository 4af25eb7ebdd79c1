#include "book/PageJpegWriter.h"

#include <fcntl.h>
#include <jpeglib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csetjmp>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <system_error>
#include <stop_token>
#include <thread>
#include <vector>

#include "imaging/core/DeskewDetector.h"
#include "win/atomicfile.h"

namespace pagefiles {

namespace {

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

[[noreturn]] void OnError(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1); }

void OnMessage(j_common_ptr, int) {}

// Rows a band of the straightened cut holds: two MCU rows of 4:2:0.
constexpr int kBandRows = 16;

// Encoded bytes gathered before they go to the file.
constexpr size_t kChunkBytes = 256 << 10;

}  // namespace

// libjpeg's state and where its bytes go: straight into the temporary file
// beside the target, a chunk at a time, each chunk sent on its way to disk
// while the rest is encoded; or, for a target written in place (a device),
// into a growing byte string written at Commit(). Nothing with a destructor
// is made between a setjmp and the libjpeg calls after it.
struct PageJpegWriter::Encoder {
  jpeg_compress_struct c{};
  ErrorManager err{};
  jpeg_destination_mgr dest{};
  std::optional<win::AtomicFileReplacer> file;
  int fd = -1;  // the temporary file while the bytes stream into it
  std::string bytes;
  std::string path;
  int width = 0;
  bool created = false;
  bool failed = false;
  bool writeFailed = false;

  ~Encoder() {
    if (fd >= 0) close(fd);
  }
  static Encoder& Of(j_compress_ptr c) { return *static_cast<Encoder*>(c->client_data); }
  // Sends the encoded bytes so far to the file and starts their way to disk.
  void Drain(size_t used) {
    if (fd < 0) return;
    for (size_t at = 0; !writeFailed && at < used;) {
      const ssize_t n = write(fd, bytes.data() + at, used - at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) writeFailed = true;
      else at += static_cast<size_t>(n);
    }
    win::StartWriteback(fd);
  }
  static void Init(j_compress_ptr c) {
    Encoder& e = Of(c);
    e.bytes.resize(std::max<size_t>(e.bytes.capacity(), 1 << 16));
    c->dest->next_output_byte = reinterpret_cast<JOCTET*>(e.bytes.data());
    c->dest->free_in_buffer = e.bytes.size();
  }
  static boolean Grow(j_compress_ptr c) {
    Encoder& e = Of(c);
    const size_t used = e.bytes.size();
    if (e.fd >= 0) {
      e.Drain(used);
      c->dest->next_output_byte = reinterpret_cast<JOCTET*>(e.bytes.data());
      c->dest->free_in_buffer = e.bytes.size();
      return TRUE;
    }
    e.bytes.resize(used * 2);
    c->dest->next_output_byte = reinterpret_cast<JOCTET*>(e.bytes.data()) + used;
    c->dest->free_in_buffer = e.bytes.size() - used;
    return TRUE;
  }
  static void Term(j_compress_ptr c) {
    Encoder& e = Of(c);
    const size_t used = e.bytes.size() - c->dest->free_in_buffer;
    if (e.fd >= 0) {
      e.Drain(used);
      e.bytes.clear();
    } else {
      e.bytes.resize(used);
    }
  }
};

PageJpegWriter::PageJpegWriter(const std::string& path, int width, int height, int quality, int dpiX, int dpiY)
    : encoder_(std::make_unique<Encoder>()) {
  Encoder& e = *encoder_;
  e.path = path;
  e.width = width;
  if (width <= 0 || height <= 0) {
    e.failed = true;
    return;
  }
  e.file.emplace(path);
  if (!e.file->InPlace() && !e.file->TempPath().empty()) {
    do {
      e.fd = open(e.file->TempPath().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    } while (e.fd < 0 && errno == EINTR);
  }
  if (e.fd >= 0) {
    e.bytes.reserve(kChunkBytes);
  } else {
    // Kept whole for the one write at the end: a JPEG of a page is about a
    // tenth of its pixels' bytes.
    e.file.reset();
    e.bytes.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 3 / 8 + (1 << 16));
  }
  jpeg_compress_struct& c = e.c;
  c.err = jpeg_std_error(&e.err.pub);
  e.err.pub.error_exit = OnError;
  e.err.pub.emit_message = OnMessage;
  c.client_data = &e;
  if (setjmp(e.err.jump)) {
    e.failed = true;
    return;
  }
  jpeg_create_compress(&c);
  e.created = true;
  e.dest.init_destination = Encoder::Init;
  e.dest.empty_output_buffer = Encoder::Grow;
  e.dest.term_destination = Encoder::Term;
  c.dest = &e.dest;
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = 3;
  c.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  if (dpiX > 0 && dpiY > 0) {
    c.density_unit = 1;  // dots per inch
    c.X_density = static_cast<UINT16>(std::clamp(dpiX, 1, 0xFFFF));
    c.Y_density = static_cast<UINT16>(std::clamp(dpiY, 1, 0xFFFF));
  }
  jpeg_start_compress(&c, TRUE);
}

PageJpegWriter::~PageJpegWriter() {
  if (encoder_->created) jpeg_destroy_compress(&encoder_->c);
}

bool PageJpegWriter::Write(const cv::Mat& rows) {
  Encoder& e = *encoder_;
  if (e.failed) return false;
  if (rows.type() != CV_8UC3 || rows.cols != e.width ||
      e.c.next_scanline + static_cast<JDIMENSION>(rows.rows) > e.c.image_height) {
    e.failed = true;
    return false;
  }
  JSAMPROW pointers[kBandRows];
  if (setjmp(e.err.jump)) {
    e.failed = true;
    return false;
  }
  for (int y = 0; y < rows.rows;) {
    const int n = std::min(kBandRows, rows.rows - y);
    for (int i = 0; i < n; ++i) pointers[i] = const_cast<JSAMPROW>(rows.ptr(y + i));
    y += static_cast<int>(jpeg_write_scanlines(&e.c, pointers, static_cast<JDIMENSION>(n)));
  }
  return true;
}

bool PageJpegWriter::Commit() {
  Encoder& e = *encoder_;
  if (e.failed || e.c.next_scanline != e.c.image_height) return false;
  if (setjmp(e.err.jump)) {
    e.failed = true;
    return false;
  }
  jpeg_finish_compress(&e.c);
  if (!e.file) return win::WriteFileAtomically(e.path, e.bytes).ok;
  const int fd = std::exchange(e.fd, -1);
  if (close(fd) != 0 || e.writeFailed) return false;
  return e.file->Commit().ok;
}

bool WritePageJpeg(const cv::Mat& bgr, const std::string& path, int quality, int dpiX, int dpiY) {
  PageJpegWriter writer(path, bgr.cols, bgr.rows, quality, dpiX, dpiY);
  return writer.Write(bgr) && writer.Commit();
}

namespace {

// Threads that turn bands for every cut, started at the first cut and kept
// for the process: a cut waits neither for them to start nor to end, only
// for a band one of them is half-way through. Each job is run by one idle
// thread; jobs left when a cut is done find nothing to turn and end.
class TurnHelpers {
 public:
  static TurnHelpers& Get() {
    static TurnHelpers helpers;
    return helpers;
  }
  // How many threads run jobs (0 when none could be started).
  int Count() const { return static_cast<int>(threads_.size()); }
  void Post(std::function<void()> job, int copies) {
    {
      const std::lock_guard lock(mutex_);
      for (int i = 0; i < copies; ++i) jobs_.push_back(job);
    }
    wake_.notify_all();
  }

 private:
  // The turn costs two to three times the encode: three helpers and the
  // encoding thread's spare time keep ahead of it on a quiet machine.
  TurnHelpers() {
    const int n = std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 1, 0, 3);
    try {
      for (int i = 0; i < n; ++i) threads_.emplace_back([this](std::stop_token stop) { Serve(stop); });
    } catch (const std::system_error&) {
    }
  }
  ~TurnHelpers() {
    for (std::jthread& t : threads_) t.request_stop();
    wake_.notify_all();
  }
  void Serve(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (wake_.wait(lock, stop, [this] { return !jobs_.empty(); })) {
      const std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::jthread> threads_;  // last: stopped and joined first
};

// The bands of one cut, shared with the helpers, which may still hold it
// after the cut is written (they then find no band left).
struct CutBands {
  // Each band is 0 until it is turned, then 1, or 2 when its turn failed.
  explicit CutBands(int count) : count(count), state(static_cast<size_t>(count)) {}
  const int count;
  std::vector<std::atomic<int>> state;
  std::atomic<int> next{0};  // the first band nobody took
  // Turns one band: set while a band may still be taken.
  std::function<int(int first, int rows)> turn;
  int rows = 0;  // of the cut

  // Turns the next band nobody took; false when none is left.
  bool TurnNext() {
    const int b = next.fetch_add(1);
    if (b >= count) return false;
    const int first = b * kBandRows;
    const int r = turn(first, std::min(kBandRows, rows - first));
    state[static_cast<size_t>(b)].store(r == 0 ? 1 : 2);
    state[static_cast<size_t>(b)].notify_one();
    return true;
  }
  // Waits for band b, turning the bands nobody took meanwhile; only a band
  // a helper is still turning is waited for.
  int Await(int b) {
    std::atomic<int>& s = state[static_cast<size_t>(b)];
    while (s.load() == 0)
      if (!TurnNext()) s.wait(0);
    return s.load();
  }
};

}  // namespace

CutWrite WriteStraightCutJpeg(const scandesk::imaging::DeskewDetector& detector, const cv::Mat& src, float angle,
                              const int box[4], cv::Mat& cut, const std::string& path, int quality, int dpiX,
                              int dpiY) {
  auto turn = [&](int first, int count) {
    try {
      return detector.image_rotate_crop_rows(src, cut, angle, box[0], box[1], box[2], box[3], first, count);
    } catch (const cv::Exception&) {
      return -1;
    }
  };
  if (turn(0, 0) != 0) return CutWrite::kNotCut;
  // Bands are taken in order by whoever is free: the helpers, and this
  // thread whenever the band it encodes next is not turned yet, so that it
  // never idles while a band is left to turn (on a loaded machine the
  // helpers may hardly run at all).
  const auto bands = std::make_shared<CutBands>((cut.rows + kBandRows - 1) / kBandRows);
  bands->turn = turn;
  bands->rows = cut.rows;
  TurnHelpers& helpers = TurnHelpers::Get();
  if (helpers.Count() > 0)
    helpers.Post([bands] {
      while (bands->TurnNext()) {
      }
    }, helpers.Count());

  PageJpegWriter writer(path, cut.cols, cut.rows, quality, dpiX, dpiY);
  CutWrite result = CutWrite::kWritten;
  for (int b = 0; b < bands->count && result == CutWrite::kWritten; ++b) {
    const int first = b * kBandRows;
    if (bands->Await(b) != 1)
      result = CutWrite::kNotCut;
    else if (!writer.Write(cut.rowRange(first, std::min(cut.rows, first + kBandRows))))
      result = CutWrite::kNotWritten;
  }
  // No band is taken from here on (a write that failed leaves some); the
  // ones taken already are waited for, so that nothing touches the cut or
  // the capture once this returns.
  const int taken = std::min(bands->next.exchange(bands->count), bands->count);
  for (int b = 0; b < taken; ++b) bands->state[static_cast<size_t>(b)].wait(0);
  if (result == CutWrite::kWritten && !writer.Commit()) result = CutWrite::kNotWritten;
  return result;
}

}  // namespace pagefiles
