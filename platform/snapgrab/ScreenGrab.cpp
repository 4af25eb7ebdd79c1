/*
 * Copies a fixed rectangle of the root window into memory and hands it out as a FrameView. Open
 * settles the visible part, the transfer method and the pixel format once, and each Grab reuses
 * them. The frame points into memory held by the grabber, so it is valid until the next Grab or
 * the grabber's destruction. X errors arrive through a process-wide handler that raises a counter,
 * and callers compare the counter before and after their requests.
 */
#include "snapgrab/ScreenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace snapgrab {
namespace {

// Xlib's error handler is one per process: ours marks errors on our own
// connections and hands every other one to the handler before it.
std::atomic<int> gErrors{0};
XErrorHandler gPrevious = nullptr;
std::mutex gDisplaysLock;
std::vector<Display*> gDisplays;

int OnXError(Display* d, XErrorEvent* e) {
  {
    std::lock_guard lock(gDisplaysLock);
    if (std::find(gDisplays.begin(), gDisplays.end(), d) != gDisplays.end()) {
      ++gErrors;
      return 0;
    }
  }
  // The lock is released by now, so the earlier handler runs without it.
  return gPrevious ? gPrevious(d, e) : 0;
}

}  // namespace

struct ScreenGrab::Impl {
  Display* display = nullptr;
  Window root = 0;
  int left = 0, top = 0, width = 0, height = 0;  // the rectangle asked for
  int ix = 0, iy = 0, iw = 0, ih = 0;            // its part on the screen
  XImage* image = nullptr;
  XShmSegmentInfo shm{};
  bool useShm = false;
  encoder::PixelFormat format = encoder::PixelFormat::Bgr32;
  int bytesPerPixel = 4;
  // Empty when the rectangle lies wholly on the screen; Grab then hands out the image's own
  // memory.
  std::vector<uint8_t> composed;  // the whole rectangle, when part is off screen

  ~Impl() {
    if (image) {
      if (useShm) {
        XShmDetach(display, &shm);
        // Waits until the server has let go of the segment before it is unmapped below.
        XSync(display, False);
      }
      XDestroyImage(image);
    }
    // XDestroyImage frees just the header of a shared image, so the segment needs its own detach.
    if (useShm && shm.shmaddr) shmdt(shm.shmaddr);
    if (display) {
      // Closed while still listed and without the lock: closing can deliver late errors, and
      // OnXError takes the same non-recursive mutex.
      XCloseDisplay(display);
      std::lock_guard lock(gDisplaysLock);
      std::erase(gDisplays, display);
    }
  }
};

ScreenGrab::ScreenGrab(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here because unique_ptr needs the complete Impl to delete it.
ScreenGrab::~ScreenGrab() = default;

std::unique_ptr<ScreenGrab> ScreenGrab::Open(int left, int top, int width, int height, std::string& error) {
  if (width < 2 || height < 2) {
    error = "the rectangle is too small";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->display = XOpenDisplay(nullptr);
  if (!impl->display) {
    error = "no X11 display";
    return nullptr;
  }
  {
    static std::once_flag once;
    // Installed once per process: a second call would return OnXError as its own predecessor, and
    // it would then call itself endlessly for other connections.
    std::call_once(once, [] { gPrevious = XSetErrorHandler(OnXError); });
    std::lock_guard lock(gDisplaysLock);
    gDisplays.push_back(impl->display);
  }
  Impl& g = *impl;
  const int screen = DefaultScreen(g.display);
  g.root = RootWindow(g.display, screen);
  const int sw = DisplayWidth(g.display, screen), sh = DisplayHeight(g.display, screen);
  g.left = left, g.top = top, g.width = width, g.height = height;
  g.ix = std::max(0, left), g.iy = std::max(0, top);
  // On a 1920 x 1080 screen, left 1800, top -50 and size 201 x 100 give ix 1800, iy 0, iw 120 and
  // ih 50. A rectangle wholly outside gives a width or height of zero or less.
  g.iw = std::min(sw, left + width) - g.ix;
  g.ih = std::min(sh, top + height) - g.iy;
  Visual* visual = DefaultVisual(g.display, screen);
  const int depth = DefaultDepth(g.display, screen);
  const bool onScreen = g.iw > 0 && g.ih > 0;
  if (onScreen) {
    if (XShmQueryExtension(g.display)) {
      g.image = XShmCreateImage(g.display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &g.shm,
                                static_cast<unsigned>(g.iw), static_cast<unsigned>(g.ih));
      if (g.image) {
        g.shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(g.image->bytes_per_line) * g.ih, IPC_CREAT | 0600);
        g.shm.shmaddr = g.shm.shmid >= 0 ? static_cast<char*>(shmat(g.shm.shmid, nullptr, 0)) : nullptr;
        if (g.shm.shmaddr == reinterpret_cast<char*>(-1)) g.shm.shmaddr = nullptr;
        // Marked for removal at once so that no exit path leaks it; Linux still lets the server
        // attach by id while this process holds it.
        if (g.shm.shmid >= 0) shmctl(g.shm.shmid, IPC_RMID, nullptr);  // goes with the last detach
        g.image->data = g.shm.shmaddr;
        g.shm.readOnly = False;
        const int before = gErrors;
        if (g.shm.shmaddr && XShmAttach(g.display, &g.shm)) {
          // A refusal comes back as an asynchronous X error, so the counter means something only
          // after this round trip.
          XSync(g.display, False);
          g.useShm = gErrors == before;  // a remote display refuses the segment
        }
        if (!g.useShm) {
          g.image->data = nullptr;
          XDestroyImage(g.image);
          g.image = nullptr;
          if (g.shm.shmaddr) shmdt(g.shm.shmaddr);
          g.shm = {};
        }
      }
    }
  }
  // Without a shared image the pixel size is inferred from the depth: 24 gives 32 bits, while 8
  // gives 16 and is then rejected because the depth is not 16.
  const int bpp = g.image ? g.image->bits_per_pixel : (depth > 16 ? 32 : 16);
  if (bpp == 32 && (!g.image || g.image->red_mask == 0xff0000)) {
    g.format = encoder::PixelFormat::Bgr32;
    g.bytesPerPixel = 4;
  } else if (bpp == 16 && depth == 16) {
    g.format = encoder::PixelFormat::Rgb565;
    g.bytesPerPixel = 2;
  } else {
    error = "unsupported screen depth " + std::to_string(depth);
    return nullptr;
  }
  if (!onScreen || g.iw != width || g.ih != height)
    g.composed.assign(static_cast<size_t>(width) * height * g.bytesPerPixel, 0);
  // The constructor is private, so std::make_unique cannot reach it.
  return std::unique_ptr<ScreenGrab>(new ScreenGrab(std::move(impl)));
}

bool ScreenGrab::Grab(encoder::FrameView& frame) {
  Impl& g = *impl_;
  frame.width = g.width;
  frame.height = g.height;
  frame.format = g.format;
  if (g.iw > 0 && g.ih > 0) {
    const int before = gErrors;
    if (g.useShm) {
      if (!XShmGetImage(g.display, g.root, g.image, g.ix, g.iy, AllPlanes)) return false;
    } else {
      XImage* got = XGetImage(g.display, g.root, g.ix, g.iy, static_cast<unsigned>(g.iw),
                              static_cast<unsigned>(g.ih), AllPlanes, ZPixmap);
      if (!got) return false;
      // The old image is freed only after the new one has arrived, so a failed grab leaves the
      // previous frame's memory intact.
      if (g.image) XDestroyImage(g.image);
      g.image = got;
    }
    if (gErrors != before) return false;
  }
  if (g.composed.empty()) {
    frame.data = reinterpret_cast<const uint8_t*>(g.image->data);
    frame.stride = g.image->bytes_per_line;
    return true;
  }
  // Part of the rectangle is off the screen: the grabbed part goes into a
  // black picture of the whole rectangle.
  const size_t row = static_cast<size_t>(g.width) * g.bytesPerPixel;
  if (g.image) {
    // With top -50 and iy 0, dy is 50, so the first grabbed row lands in row 50. The zeroed rows
    // above are not written by any grab and stay black.
    const int dx = g.ix - g.left, dy = g.iy - g.top;
    for (int y = 0; y < g.ih; ++y)
      std::memcpy(g.composed.data() + (dy + y) * row + static_cast<size_t>(dx) * g.bytesPerPixel,
                  g.image->data + static_cast<ptrdiff_t>(y) * g.image->bytes_per_line,
                  static_cast<size_t>(g.iw) * g.bytesPerPixel);
  }
  frame.data = g.composed.data();
  frame.stride = static_cast<int>(row);
  return true;
}

}  // namespace snapgrab
