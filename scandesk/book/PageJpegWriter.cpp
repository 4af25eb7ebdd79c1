#include "book/PageJpegWriter.h"

#include <fcntl.h>
#include <immintrin.h>
#include <jpeglib.h>
#include <jerror.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <thread>
#include <vector>

#include "book/PageJpegWriterDct.h"
#include "imaging/core/DeskewDetector.h"
#include "win/atomicfile.h"
#include "win/claimablejobs.h"

namespace pagefiles {

namespace {

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

[[noreturn]] void OnError(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1); }

void OnMessage(j_common_ptr, int) {}

// Rows a band of the straightened cut holds: one MCU row of 4:2:0.
constexpr int kBandRows = JpegPlanes::kBandRows;

// Encoded bytes gathered before they go to the file.
constexpr size_t kChunkBytes = 256 << 10;

}  // namespace

namespace {

// libjpeg's colour conversion: 16 fraction bits, luma rounded to nearest, the
// colour differences offset by 128 and rounded with a half less one.
constexpr std::int32_t kHalf = 1 << 15;
constexpr std::int32_t kDifferenceBias = (128 << 16) + kHalf - 1;

void ConvertPixel(const std::uint8_t* bgr, int i, std::uint8_t* luma, std::uint8_t* blue, std::uint8_t* red) {
  const std::int32_t b = bgr[3 * i], g = bgr[3 * i + 1], r = bgr[3 * i + 2];
  luma[i] = static_cast<std::uint8_t>((19595 * r + 38470 * g + 7471 * b + kHalf) >> 16);
  blue[i] = static_cast<std::uint8_t>((-11059 * r - 21709 * g + 32768 * b + kDifferenceBias) >> 16);
  red[i] = static_cast<std::uint8_t>((32768 * r - 27439 * g - 5329 * b + kDifferenceBias) >> 16);
}

void ConvertRowPlain(const std::uint8_t* bgr, int n, std::uint8_t* luma, std::uint8_t* blue, std::uint8_t* red) {
  for (int i = 0; i < n; ++i) ConvertPixel(bgr, i, luma, blue, red);
}

// Four rows of eight 32-bit samples to 32 bytes in pixel order.
[[gnu::target("avx2")]] inline void PackSamples(const __m256i* s, std::uint8_t* out) {
  const __m256i bytes = _mm256_packus_epi16(_mm256_packus_epi32(s[0], s[1]), _mm256_packus_epi32(s[2], s[3]));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                      _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)));
}

constexpr int PairOf(int low, int high) {
  return static_cast<int>((static_cast<std::uint32_t>(high) << 16) | static_cast<std::uint16_t>(low));
}

// The same sums eight pixels at a time: each 16-byte load gives four pixels
// as 32-bit lanes of (R, G) and of (B, G), multiplied and added in pairs;
// 0.587 G is split as 0.337 G + 0.250 G to keep each factor within 16 bits,
// and the half-weight terms are shifts.
[[gnu::target("avx2")]] void ConvertRowAvx2(const std::uint8_t* bgr, int n, std::uint8_t* luma, std::uint8_t* blue,
                                            std::uint8_t* red) {
  const __m256i toRG = _mm256_setr_epi8(2, -1, 1, -1, 5, -1, 4, -1, 8, -1, 7, -1, 11, -1, 10, -1,  //
                                        2, -1, 1, -1, 5, -1, 4, -1, 8, -1, 7, -1, 11, -1, 10, -1);
  const __m256i toBG = _mm256_setr_epi8(0, -1, 1, -1, 3, -1, 4, -1, 6, -1, 7, -1, 9, -1, 10, -1,  //
                                        0, -1, 1, -1, 3, -1, 4, -1, 6, -1, 7, -1, 9, -1, 10, -1);
  const __m256i lumaRG = _mm256_set1_epi32(PairOf(19595, 22086)), lumaBG = _mm256_set1_epi32(PairOf(7471, 16384));
  const __m256i blueRG = _mm256_set1_epi32(PairOf(-11059, -21709)), redBG = _mm256_set1_epi32(PairOf(-5329, -27439));
  const __m256i half = _mm256_set1_epi32(kHalf), bias = _mm256_set1_epi32(kDifferenceBias);
  int i = 0;
  // The last load of 32 pixels reads 4 bytes past them.
  for (; i + 34 <= n; i += 32) {
    __m256i y[4], cb[4], cr[4];
    for (int k = 0; k < 4; ++k) {
      const std::uint8_t* p = bgr + 3 * (i + 8 * k);
      const __m256i v = _mm256_inserti128_si256(
          _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12)), 1);
      const __m256i rg = _mm256_shuffle_epi8(v, toRG), bg = _mm256_shuffle_epi8(v, toBG);
      const __m256i halfR = _mm256_srli_epi32(_mm256_slli_epi32(rg, 16), 1);  // R << 15
      const __m256i halfB = _mm256_srli_epi32(_mm256_slli_epi32(bg, 16), 1);
      y[k] = _mm256_srli_epi32(
          _mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(rg, lumaRG), _mm256_madd_epi16(bg, lumaBG)), half), 16);
      cb[k] = _mm256_srai_epi32(_mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(rg, blueRG), halfB), bias), 16);
      cr[k] = _mm256_srai_epi32(_mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(bg, redBG), halfR), bias), 16);
    }
    PackSamples(y, luma + i);
    PackSamples(cb, blue + i);
    PackSamples(cr, red + i);
  }
  for (; i < n; ++i) ConvertPixel(bgr, i, luma, blue, red);
}

void ConvertRow(const std::uint8_t* bgr, int n, std::uint8_t* luma, std::uint8_t* blue, std::uint8_t* red) {
  static const bool avx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  (avx2 ? ConvertRowAvx2 : ConvertRowPlain)(bgr, n, luma, blue, red);
}

// libjpeg's 2 x 2 box average: the rounding bias alternates 1, 2 along a row
// so that halves go up and down in turn.
[[gnu::target_clones("avx2", "default")]] void HalveRows(const std::uint8_t* __restrict top,
                                                         const std::uint8_t* __restrict bottom, int n,
                                                         std::uint8_t* __restrict out) {
  for (int i = 0; i < n; ++i)
    out[i] = static_cast<std::uint8_t>(
        (top[2 * i] + top[2 * i + 1] + bottom[2 * i] + bottom[2 * i + 1] + 1 + (i & 1)) >> 2);
}

void PadRow(std::uint8_t* row, int width, int stride) {
  std::memset(row + width, row[width - 1], static_cast<size_t>(stride - width));
}

}  // namespace

JpegPlanes::JpegPlanes(int width, int height) : width_(std::max(width, 0)), height_(std::max(height, 0)) {
  lumaStride_ = (width_ + 15) / 16 * 16;
  chromaStride_ = lumaStride_ / 2;
  // Left unset: every sample is written by its band's conversion.
  store_ = std::make_unique_for_overwrite<unsigned char[]>(static_cast<size_t>(Bands()) * BandBytes());
}

// As libjpeg pads: a row by its last sample before the halving (to whole
// macroblocks); a short band's odd last row by itself before the halving, and
// then each plane by its last row made.
void JpegPlanes::Convert(int band, const cv::Mat& bgr) {
  const int rows = bgr.rows;
  if (width_ == 0 || rows <= 0 || rows > kBandRows || band < 0 || band >= Bands() || bgr.cols != width_ ||
      bgr.type() != CV_8UC3)
    return;
  const size_t ls = static_cast<size_t>(lumaStride_), cs = static_cast<size_t>(chromaStride_);
  std::uint8_t* luma = store_.get() + static_cast<size_t>(band) * BandBytes();
  std::uint8_t* blue = luma + kBandRows * ls;
  std::uint8_t* red = blue + kBandRows / 2 * cs;
  const auto full = std::make_unique_for_overwrite<std::uint8_t[]>(4 * ls);  // two rows of each difference
  std::uint8_t* fullBlue[2] = {full.get(), full.get() + ls};
  std::uint8_t* fullRed[2] = {full.get() + 2 * ls, full.get() + 3 * ls};
  const int pairs = (rows + 1) / 2;
  for (int p = 0; p < pairs; ++p) {
    for (int k = 0; k < 2; ++k) {
      std::uint8_t* lumaRow = luma + static_cast<size_t>(2 * p + k) * ls;
      ConvertRow(bgr.ptr(std::min(2 * p + k, rows - 1)), width_, lumaRow, fullBlue[k], fullRed[k]);
      PadRow(lumaRow, width_, lumaStride_);
      PadRow(fullBlue[k], width_, lumaStride_);
      PadRow(fullRed[k], width_, lumaStride_);
    }
    HalveRows(fullBlue[0], fullBlue[1], chromaStride_, blue + static_cast<size_t>(p) * cs);
    HalveRows(fullRed[0], fullRed[1], chromaStride_, red + static_cast<size_t>(p) * cs);
  }
  for (int r = 2 * pairs; r < kBandRows; ++r) std::memcpy(luma + r * ls, luma + (2 * pairs - 1) * ls, ls);
  for (int r = pairs; r < kBandRows / 2; ++r) {
    std::memcpy(blue + r * cs, blue + (pairs - 1) * cs, cs);
    std::memcpy(red + r * cs, red + (pairs - 1) * cs, cs);
  }
}

// libjpeg's state and where its bytes go: straight into the temporary file
// beside the target, a chunk at a time, each chunk sent on its way to disk
// while the rest is encoded; or, for a target written in place (a device),
// into a growing byte string written at Commit(). Nothing with a destructor
// is made between a setjmp and the libjpeg calls after it.
//
// Blocks go into the encoder's own coefficient arrays, which it codes in
// jpeg_finish_compress(). It reaches their rows only through the memory
// manager's access_virt_barray, so that call, replaced, is where the
// encoder waits for a band that is not made yet.
struct PageJpegWriter::Encoder {
  // One component's blocks (Input::kBlocks).
  struct Component {
    std::vector<JBLOCKROW> rows;  // every row of the array, from one access for writing
    int wide = 0, high = 0;       // blocks that hold samples
    int paddedWide = 0;           // blocks a row of the array has: whole MCUs
    int bandRows = 0;             // block rows of one band
    std::optional<DctDivisors> divisors;
    // Where band `band`'s samples start in `planes`, and their stride.
    const unsigned char* (JpegPlanes::*samples)(int band) const = nullptr;
    int (JpegPlanes::*stride)() const = nullptr;
  };
  using Access = JBLOCKARRAY (*)(j_common_ptr, jvirt_barray_ptr, JDIMENSION, JDIMENSION, boolean);

  jpeg_compress_struct c{};
  ErrorManager err{};
  jpeg_destination_mgr dest{};
  std::optional<win::AtomicFileReplacer> file;
  int fd = -1;  // the temporary file while the bytes stream into it
  std::string bytes;
  std::string path;
  int width = 0, height = 0;
  Input input = Input::kRows;
  bool created = false;
  bool failed = false;
  bool writeFailed = false;

  // Input::kBlocks. Set in the constructor and only read afterwards, by
  // every thread that makes blocks.
  bool blocksOpen = false;
  int bands = 0;
  Component components[3];
  jvirt_barray_ptr arrays[3] = {};  // the list the encoder is given and keeps reading
  // Each band is 0 until a thread starts on its blocks, 1 while it makes
  // them, 2 once they are made.
  std::unique_ptr<std::atomic<int>[]> bandState;
  Access libraryAccess = nullptr;  // the memory manager's own, which AccessBlocks ends in
  const std::function<bool(int)>* ready = nullptr;  // during Commit() only, on the encoding thread

  ~Encoder() {
    if (created) jpeg_destroy_compress(&c);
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
  // Requests the coefficient arrays, starts the stream with them and takes
  // their rows for the threads that make blocks.
  void OpenBlocks() {
    // The defaults' YCbCr at 2 x 2, 1 x 1, 1 x 1: what JpegPlanes holds.
    constexpr int kSampling[3] = {2, 1, 1};
    if (c.num_components != 3) return;
    for (int ci = 0; ci < 3; ++ci)
      if (c.comp_info[ci].h_samp_factor != kSampling[ci] || c.comp_info[ci].v_samp_factor != kSampling[ci] ||
          c.quant_tbl_ptrs[c.comp_info[ci].quant_tbl_no] == nullptr)
        return;
    j_common_ptr common = reinterpret_cast<j_common_ptr>(&c);
    for (int ci = 0; ci < 3; ++ci) {
      Component& k = components[ci];
      const int f = kSampling[ci];
      // As the encoder sizes a component: its share of the pixels in whole
      // blocks, and the array in whole MCUs.
      k.wide = (width * f + 15) / 16;
      k.high = (height * f + 15) / 16;
      k.paddedWide = (k.wide + f - 1) / f * f;
      k.bandRows = f;
      const JDIMENSION rows = static_cast<JDIMENSION>((k.high + f - 1) / f * f);
      // Accessed whole, so the array is kept in memory.
      arrays[ci] =
          c.mem->request_virt_barray(common, JPOOL_IMAGE, FALSE, static_cast<JDIMENSION>(k.paddedWide), rows, rows);
      k.samples = ci == 0 ? &JpegPlanes::Luma : ci == 1 ? &JpegPlanes::Blue : &JpegPlanes::Red;
      k.stride = ci == 0 ? &JpegPlanes::LumaStride : &JpegPlanes::ChromaStride;
    }
    jpeg_write_coefficients(&c, arrays);
    for (int ci = 0; ci < 3; ++ci) {
      Component& k = components[ci];
      const jpeg_component_info& info = c.comp_info[ci];
      if (static_cast<int>(info.width_in_blocks) != k.wide || static_cast<int>(info.height_in_blocks) != k.high)
        return;
      const JDIMENSION rows = static_cast<JDIMENSION>((k.high + k.bandRows - 1) / k.bandRows * k.bandRows);
      const JBLOCKARRAY all = c.mem->access_virt_barray(common, arrays[ci], 0, rows, TRUE);
      k.rows.assign(all, all + rows);
      k.divisors.emplace(c.quant_tbl_ptrs[info.quant_tbl_no]->quantval);
    }
    bands = (height + kBandRows - 1) / kBandRows;
    bandState = std::make_unique<std::atomic<int>[]>(static_cast<size_t>(bands));
    libraryAccess = c.mem->access_virt_barray;
    c.mem->access_virt_barray = AccessBlocks;
    blocksOpen = true;
  }
  // Band `band`'s blocks made, asking `ready` for them when they are not.
  bool Made(int band) {
    if (bandState[static_cast<size_t>(band)].load() == 2) return true;
    bool asked = false;
    try {
      asked = ready && *ready && (*ready)(band);
    } catch (...) {
    }
    return asked && bandState[static_cast<size_t>(band)].load() == 2;
  }
  // Starts band `band`'s blocks, made on another core, on their way into
  // this one's cache.
  void Prefetch(int band) const {
    for (const Component& k : components)
      for (int i = 0; i < k.bandRows; ++i) {
        const char* row = reinterpret_cast<const char*>(k.rows[static_cast<size_t>(band * k.bandRows + i)]);
        for (size_t at = 0; at < static_cast<size_t>(k.paddedWide) * sizeof(JBLOCK); at += 64)
          __builtin_prefetch(row + at, 0, 2);
      }
  }
  // The encoder's read of block rows: each band they reach is made first,
  // and the luma's read starts the next band, if made, on its way.
  static JBLOCKARRAY AccessBlocks(j_common_ptr common, jvirt_barray_ptr array, JDIMENSION first, JDIMENSION count,
                                  boolean writable) {
    Encoder& e = *static_cast<Encoder*>(common->client_data);
    for (int ci = 0; ci < 3; ++ci) {
      const Component& k = e.components[ci];
      if (e.arrays[ci] != array || count == 0) continue;
      const auto perBand = static_cast<JDIMENSION>(k.bandRows);
      const int last = std::min(static_cast<int>((first + count - 1) / perBand), e.bands - 1);
      for (int b = static_cast<int>(first / perBand); b <= last; ++b)
        if (!e.Made(b)) ERREXIT(common, JERR_BAD_VIRTUAL_ACCESS);
      if (ci == 0 && last + 1 < e.bands && e.bandState[static_cast<size_t>(last + 1)].load() == 2)
        e.Prefetch(last + 1);
    }
    return e.libraryAccess(common, array, first, count, writable);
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

PageJpegWriter::PageJpegWriter(const std::string& path, int width, int height, int quality, int dpiX, int dpiY,
                               Input input)
    : encoder_(std::make_unique<Encoder>()) {
  Encoder& e = *encoder_;
  e.path = path;
  e.width = width;
  e.height = height;
  e.input = input;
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
  if (input == Input::kBlocks) {
    e.OpenBlocks();
    e.failed = !e.blocksOpen;
    return;
  }
  // The defaults' YCbCr at 2 x 2, 1 x 1, 1 x 1: what JpegPlanes holds.
  c.raw_data_in = input == Input::kPlanes ? TRUE : FALSE;
  jpeg_start_compress(&c, TRUE);
}

PageJpegWriter::~PageJpegWriter() = default;

bool PageJpegWriter::Write(const cv::Mat& rows) {
  Encoder& e = *encoder_;
  if (e.failed) return false;
  if (e.input != Input::kRows || rows.type() != CV_8UC3 || rows.cols != e.width ||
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

bool PageJpegWriter::WriteBand(const JpegPlanes& planes, int band) {
  Encoder& e = *encoder_;
  if (e.failed) return false;
  if (e.input != Input::kPlanes || planes.Width() != e.width || planes.Height() != static_cast<int>(e.c.image_height) ||
      band < 0 || e.c.next_scanline != static_cast<JDIMENSION>(band) * kBandRows ||
      e.c.next_scanline >= e.c.image_height) {
    e.failed = true;
    return false;
  }
  JSAMPROW luma[kBandRows], blue[kBandRows / 2], red[kBandRows / 2];
  for (int i = 0; i < kBandRows; ++i)
    luma[i] = const_cast<JSAMPROW>(planes.Luma(band) + static_cast<size_t>(i) * planes.LumaStride());
  for (int i = 0; i < kBandRows / 2; ++i) {
    blue[i] = const_cast<JSAMPROW>(planes.Blue(band) + static_cast<size_t>(i) * planes.ChromaStride());
    red[i] = const_cast<JSAMPROW>(planes.Red(band) + static_cast<size_t>(i) * planes.ChromaStride());
  }
  JSAMPARRAY components[3] = {luma, blue, red};
  if (setjmp(e.err.jump)) {
    e.failed = true;
    return false;
  }
  if (jpeg_write_raw_data(&e.c, components, kBandRows) != kBandRows) e.failed = true;
  return !e.failed;
}

bool PageJpegWriter::MakeBlocks(const JpegPlanes& planes, int band) {
  Encoder& e = *encoder_;
  if (!e.blocksOpen || planes.Width() != e.width || planes.Height() != e.height || band < 0 || band >= e.bands)
    return false;
  std::atomic<int>& state = e.bandState[static_cast<size_t>(band)];
  if (int unmade = 0; !state.compare_exchange_strong(unmade, 1)) return false;
  for (const Encoder::Component& k : e.components) {
    const unsigned char* samples = (planes.*k.samples)(band);
    const int stride = (planes.*k.stride)();
    for (int i = 0; i < k.bandRows; ++i) {
      const int row = band * k.bandRows + i;
      JBLOCKROW blocks = k.rows[static_cast<size_t>(row)];
      // The array's blocks past the samples are never coded: zeroed, so that
      // no byte of it is left unset.
      int made = 0;
      if (row < k.high) {
        QuantizeBlockRow(samples + static_cast<size_t>(8 * i) * stride, stride, k.wide, *k.divisors, blocks);
        made = k.wide;
      }
      std::memset(blocks + made, 0, static_cast<size_t>(k.paddedWide - made) * sizeof(JBLOCK));
    }
  }
  state.store(2);
  return true;
}

bool PageJpegWriter::Commit(const std::function<bool(int band)>& ready) {
  Encoder& e = *encoder_;
  // A band of planes counts its padding rows as written; the blocks are
  // checked band by band as the encoder reaches them.
  if (e.failed || (e.input == Input::kRows && e.c.next_scanline != e.c.image_height) ||
      (e.input == Input::kPlanes && e.c.next_scanline < e.c.image_height))
    return false;
  e.ready = &ready;
  if (setjmp(e.err.jump)) {
    e.ready = nullptr;
    e.failed = true;
    return false;
  }
  jpeg_finish_compress(&e.c);
  e.ready = nullptr;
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

// How many kept workers turn bands beside the coding thread: a band's turn,
// conversion and blocks cost several times its entropy coding, so three and
// the coding thread's spare time keep ahead of it on a quiet machine. A job
// no worker takes before the cut is done finds no band left and ends.
int TurnHelperCount() {
  static const int count =
      std::min(win::WorkerCount(), std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 1, 0, 3));
  return count;
}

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
  std::optional<JpegPlanes> planes;
  std::optional<PageJpegWriter> writer;
  // Turns a band, converts it and makes its blocks. A writer that takes no
  // blocks fails the file at its Commit, not the cut.
  auto turn = [&](int first, int count) {
    try {
      const int r = detector.image_rotate_crop_rows(src, cut, angle, box[0], box[1], box[2], box[3], first, count);
      if (r == 0 && count > 0) {
        planes->Convert(first / kBandRows, cut.rowRange(first, first + count));
        writer->MakeBlocks(*planes, first / kBandRows);
      }
      return r;
    } catch (const cv::Exception&) {
      return -1;
    } catch (const std::bad_alloc&) {
      return -1;
    }
  };
  if (turn(0, 0) != 0) return CutWrite::kNotCut;
  planes.emplace(cut.cols, cut.rows);
  writer.emplace(path, cut.cols, cut.rows, quality, dpiX, dpiY, PageJpegWriter::Input::kBlocks);
  // Bands are taken in order by whoever is free: the helpers, and this
  // thread whenever the band it codes next is not made yet, so that it
  // never idles while a band is left to turn (on a loaded machine the
  // helpers may hardly run at all).
  const auto bands = std::make_shared<CutBands>((cut.rows + kBandRows - 1) / kBandRows);
  bands->turn = turn;
  bands->rows = cut.rows;
  try {
    for (int i = 0; i < TurnHelperCount(); ++i)
      win::PostToWorkers(std::make_shared<win::ClaimableJob>([bands] {
        while (bands->TurnNext()) {
        }
      }));
  } catch (const std::bad_alloc&) {
    // Fewer helpers: this thread turns what they leave.
  }

  bool turnFailed = false;
  const bool written = writer->Commit([&](int b) {
    if (bands->Await(b) == 1) return true;
    turnFailed = true;
    return false;
  });
  // No band is taken from here on (a file given up leaves some); the ones
  // taken already are waited for, so that nothing touches the cut, the
  // capture or the writer once this returns.
  const int taken = std::min(bands->next.exchange(bands->count), bands->count);
  for (int b = 0; b < taken; ++b) bands->state[static_cast<size_t>(b)].wait(0);
  if (written) return CutWrite::kWritten;
  return turnFailed ? CutWrite::kNotCut : CutWrite::kNotWritten;
}

}  // namespace pagefiles
