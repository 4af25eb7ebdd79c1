/*
 * Puts plain C calls in front of the device hub, the device table and the image store.
 * vxCreateDevice opens a source through the hub and files it in the table as a device; the other
 * device calls look that handle up and forward to the device or its source. Stills and loaded
 * files go into the image store, and the rotate, resize, property, DIB and save calls work on the
 * stored entry, so a changed image keeps its handle. A handle that is not found becomes 0, -1 or
 * null, depending on the call.
 */
#include "vx/vx.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "vx/DeviceHub.h"
#include "vx/DeviceTable.h"
#include "vx/ImageFiles.h"
#include "vx/ImageStore.h"
#include "vx/Log.h"
#include "vx/VxTesting.h"
#include "win/dib.h"

using vx::DeviceHub;
using vx::DeviceTable;

namespace {

// Fills at most 128 bytes: a 200-byte name is cut to its first 127, and the NUL goes to
// buffer[127].
int CopyName(const std::string& name, char* buffer) {
  if (buffer == nullptr) return 0;
  const size_t n = std::min<size_t>(name.size(), 127);
  std::memcpy(buffer, name.data(), n);
  buffer[n] = '\0';
  return 1;
}

// An unknown device gives an empty list, so the count call answers 0 and the width and height
// calls find every index out of range.
std::vector<vx::Resolution> SizesOf(int device, int format) {
  auto d = DeviceTable::Get().Find(device);
  return d ? d->source().Resolutions(format) : std::vector<vx::Resolution>{};
}

// Angles that are whole quarter turns rotate exactly.
void Rotate(cv::Mat& m, float degrees, bool expand) {
  // Brings the angle into one counter-clockwise turn: 450 becomes 90, and -90 becomes 270, which
  // is the clockwise quarter turn below. Quarter turns by 90 or 270 swap width and height whatever
  // `expand` says.
  double a = std::fmod(static_cast<double>(degrees), 360.0);
  if (a < 0) a += 360.0;
  if (a == 0) return;
  if (a == 90) return cv::rotate(m, m, cv::ROTATE_90_COUNTERCLOCKWISE);
  if (a == 180) return cv::rotate(m, m, cv::ROTATE_180);
  if (a == 270) return cv::rotate(m, m, cv::ROTATE_90_CLOCKWISE);
  const cv::Point2f centre(m.cols / 2.0f, m.rows / 2.0f);
  cv::Mat t = cv::getRotationMatrix2D(centre, a, 1.0);
  cv::Size size = m.size();
  if (expand) {
    // The box only supplies a size, so it does not matter in which direction RotatedRect counts
    // its angle: a and -a have equally large bounding boxes.
    const cv::Rect2f box = cv::RotatedRect(centre, m.size(), static_cast<float>(a)).boundingRect2f();
    size = cv::Size(static_cast<int>(std::ceil(box.width)), static_cast<int>(std::ceil(box.height)));
    // The matrix turns about the old centre; this shift moves that centre to the middle of the
    // enlarged canvas, without which corners would fall outside it.
    t.at<double>(0, 2) += size.width / 2.0 - centre.x;
    t.at<double>(1, 2) += size.height / 2.0 - centre.y;
  }
  cv::Mat out;
  cv::warpAffine(m, out, t, size, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(0));
  m = std::move(out);
}

}  // namespace

extern "C" {

int vxInitDevs(vxDeviceCallback callback, void* user) {
  DeviceHub::Get().Register(callback, user);
  return 1;
}

int vxCreateDevice(int type, int index) {
  if (type != 1) return 0;
  auto source = DeviceHub::Get().OpenSource(index);
  if (!source) return 0;
  return DeviceTable::Get().Add(std::make_shared<vx::Device>(index, std::move(source)));
}

void vxReleaseDevice(int device) {
  if (auto d = DeviceTable::Get().Take(device)) d->Release();
}

int vxGetDevDisplayName(int device, char* buffer128) {
  auto d = DeviceTable::Get().Find(device);
  return d ? CopyName(d->source().DisplayName(), buffer128) : 0;
}

int vxGetDevFriendlyName(int device, char* buffer128) {
  auto d = DeviceTable::Get().Find(device);
  return d ? CopyName(d->source().FriendlyName(), buffer128) : 0;
}

int vxGetSubtype(int device) {
  auto d = DeviceTable::Get().Find(device);
  // Failure is -1 because 0 would read as a mask without any format bit.
  return d ? d->source().SubtypeMask() : -1;
}

int vxGetResolutionCountEx(int device, int format) {
  return static_cast<int>(SizesOf(device, format).size());
}

int vxGetResolutionWidthEx(int device, int format, int index) {
  const auto sizes = SizesOf(device, format);
  return index >= 0 && index < static_cast<int>(sizes.size()) ? sizes[static_cast<size_t>(index)].width : 0;
}

int vxGetResolutionHeightEx(int device, int format, int index) {
  const auto sizes = SizesOf(device, format);
  return index >= 0 && index < static_cast<int>(sizes.size()) ? sizes[static_cast<size_t>(index)].height : 0;
}

int vxGetFrameRate(int device) {
  auto d = DeviceTable::Get().Find(device);
  return d ? d->source().FrameRate() : 0;
}

// Only the callback, its user pointer, the resolution index and the format are used; the unnamed
// arguments have no effect.
int vxStartPreview(int device, vxFrameCallback callback, void* user, int, int, int index, int format, int,
                   int, int, int) {
  auto d = DeviceTable::Get().Find(device);
  return d && d->StartPreview(callback, user, index, format) ? 1 : 0;
}

int vxPausePreview(int device) {
  auto d = DeviceTable::Get().Find(device);
  if (!d) return 0;
  d->PausePreview();
  return 1;
}

int vxStopPreview(int device) {
  auto d = DeviceTable::Get().Find(device);
  if (!d) return 0;
  d->StopPreview();
  return 1;
}

int vxGetImageFromDev(int device) {
  auto d = DeviceTable::Get().Find(device);
  if (!d) return 0;
  cv::Mat still = d->GrabStill();
  if (still.empty()) {
    vx::Log("still grab of device %d failed", d->index());
    return 0;
  }
  // The new handle is the caller's, to be given back with vxReleaseImage.
  return vx::AddImage(std::move(still));
}

HGLOBAL vxCreateDIB(int image) {
  auto img = vx::FindImage(image);
  if (!img || img->pixels.empty()) return nullptr;
  const cv::Mat& m = img->pixels;
  // DIB rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes of colour and a row of
  // 16.
  const uint32_t row = win::DibRowBytes(m.cols, 24);
  const uint64_t bytes = win::DibImageBytes(m.cols, m.rows, 24);
  if (row == 0 || bytes == 0 || m.depth() != CV_8U) return nullptr;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + bytes);
  if (h == nullptr) return nullptr;
  {
    // The block ends the guard's life before the handle is returned.
    win::GlobalLockGuard lock(h);
    auto* header = lock.as<BITMAPINFOHEADER>();
    *header = BITMAPINFOHEADER{};
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = m.cols;
    header->biHeight = -m.rows;  // top-down
    header->biPlanes = 1;
    header->biBitCount = 24;
    header->biCompression = BI_RGB;
    header->biSizeImage = static_cast<DWORD>(bytes);
    // The header wants pixels per metre, and an inch is 0.0254 m: 300 dpi gives 11811.
    header->biXPelsPerMeter = static_cast<LONG>(std::lround(img->dpiX / 0.0254));
    header->biYPelsPerMeter = static_cast<LONG>(std::lround(img->dpiY / 0.0254));
    auto* bits = lock.as<uint8_t>() + sizeof(BITMAPINFOHEADER);
    // Grey and four-channel images are converted row by row; -1 marks pixels that are copied as
    // they are.
    const int code = m.channels() == 1 ? cv::COLOR_GRAY2BGR : m.channels() == 4 ? cv::COLOR_BGRA2BGR : -1;
    for (int y = 0; y < m.rows; ++y) {
      uint8_t* dst = bits + static_cast<size_t>(y) * row;
      if (code < 0) {
        std::memcpy(dst, m.ptr(y), static_cast<size_t>(m.cols) * 3);
      } else {
        // This matrix wraps the DIB row itself. Its size and type already match the result, so
        // cvtColor writes there without allocating.
        cv::Mat out(1, m.cols, CV_8UC3, dst);
        cv::cvtColor(m.row(y), out, code);
      }
      // GlobalAlloc was not asked for zeroed memory, so the padding bytes are cleared here.
      std::memset(dst + m.cols * 3, 0, row - static_cast<size_t>(m.cols) * 3);
    }
  }
  return h;
}

int vxRotateImage(int image, float degrees, int expand, int, int) {
  auto img = vx::FindImage(image);
  // An infinite or NaN angle would pass all the quarter-turn tests in Rotate and end up in the
  // warp matrix.
  if (!img || !std::isfinite(degrees)) return 0;
  Rotate(img->pixels, degrees, expand != 0);
  return 1;
}

int vxLoadImage(const char* path, int) {
  if (path == nullptr) return 0;
  // IMREAD_COLOR gives 8-bit blue-green-red whatever the file holds, a form vxCreateDIB copies
  // without conversion.
  cv::Mat m = cv::imread(path, cv::IMREAD_COLOR);
  if (m.empty()) {
    vx::Log("cannot load image %s", path);
    return 0;
  }
  return vx::AddImage(std::move(m));
}

int vxResizeImage(int image, int* size, int) {
  auto img = vx::FindImage(image);
  if (!img || size == nullptr) return 0;
  int w = size[0], h = size[1];
  const cv::Mat& m = img->pixels;
  if (w <= 0 && h <= 0) return 0;
  // A side of 0 or less is derived from the other: 4000x3000 with size {800, 0} becomes 800x600.
  // The factor 1.0 keeps the product out of int arithmetic, and max stops a very flat image from
  // rounding to 0. The caller's array is not updated.
  if (w <= 0) w = std::max(1, static_cast<int>(std::lround(1.0 * m.cols * h / m.rows)));
  if (h <= 0) h = std::max(1, static_cast<int>(std::lround(1.0 * m.rows * w / m.cols)));
  const int interpolation = w < m.cols ? cv::INTER_AREA : cv::INTER_LINEAR;
  cv::Mat out;
  cv::resize(m, out, cv::Size(w, h), 0, 0, interpolation);
  img->pixels = std::move(out);
  return 1;
}

int vxSetImageProperty(int image, int property, int value) {
  auto img = vx::FindImage(image);
  if (!img) return 0;
  // Only the stored resolution changes, not the pixels; vxCreateDIB and vxSaveImage read it later.
  if (property == VX_PROPERTY_DPI_X) img->dpiX = value;
  else if (property == VX_PROPERTY_DPI_Y) img->dpiY = value;
  else return 0;
  return 1;
}

int vxSaveImage(int image, const char* path, int flags) {
  auto img = vx::FindImage(image);
  if (!img || path == nullptr) return 0;
  if (!vx::SaveImageFile(img->pixels, path, img->dpiX, img->dpiY, vx::JpegQualityOfFlags(flags))) {
    vx::Log("cannot save image %s", path);
    return 0;
  }
  return 1;
}

void vxReleaseImage(int image) { vx::RemoveImage(image); }

int vxGetCameraControl(int device, int control, int what) {
  auto d = DeviceTable::Get().Find(device);
  return d ? d->source().GetControl(control, what) : 0;
}

int vxSetCameraControl(int device, int control, int value, int automatic) {
  auto d = DeviceTable::Get().Find(device);
  return d ? d->source().SetControl(control, value, automatic) : 0;
}

char* vxCreateBase64(const unsigned char* bytes, int length) {
  // A null pointer is accepted with length 0 and yields an empty string, not null.
  if (length < 0 || (bytes == nullptr && length > 0)) return nullptr;
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const size_t n = static_cast<size_t>(length);
  // Each started group of 3 bytes takes 4 characters, plus the NUL: 4 bytes need 2 * 4 + 1 = 9.
  char* out = static_cast<char*>(std::malloc((n + 2) / 3 * 4 + 1));
  if (out == nullptr) return nullptr;
  size_t o = 0;
  for (size_t i = 0; i < n; i += 3) {
    // Missing bytes of the last group count as 0 and their characters become '='. The bytes 77, 97
    // give v = 0x4D6100, indices 19, 22 and 4, hence "TWE=".
    const uint32_t v = (uint32_t{bytes[i]} << 16) | (i + 1 < n ? uint32_t{bytes[i + 1]} << 8 : 0) |
                       (i + 2 < n ? uint32_t{bytes[i + 2]} : 0);
    out[o++] = kAlphabet[(v >> 18) & 63];
    out[o++] = kAlphabet[(v >> 12) & 63];
    out[o++] = i + 1 < n ? kAlphabet[(v >> 6) & 63] : '=';
    out[o++] = i + 2 < n ? kAlphabet[v & 63] : '=';
  }
  out[o] = '\0';
  return out;
}

// Pairs with the malloc in vxCreateBase64; null is allowed.
void vxReleaseBase64(char* text) { std::free(text); }

}  // extern "C"

namespace vx::testing {

// These calls act on the same hub as the C exports, so they affect devices the exports see.
void SetVirtualCamera(const std::string& folder, int msPerImage, int frameRate) {
  DeviceHub::Get().SetVirtualCamera(folder, msPerImage, frameRate);
}
void UnplugVirtualCamera() { DeviceHub::Get().SetVirtualPlugged(false); }
void PlugVirtualCamera() { DeviceHub::Get().SetVirtualPlugged(true); }
size_t LiveImageCount() { return vx::ImageCount(); }

}  // namespace vx::testing
