// A camera runtime for tests: cameras are plugged and unplugged by the test,
// frames are delivered when the test says, and images are plain pictures.
#pragma once

#include <QFont>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSize>
#include <map>
#include <mutex>
#include <vector>

#include "camera/CameraRuntime.h"

// A camera's sizes (largest first), format bits and type.
struct ScriptedCameraSpec {
  std::vector<QSize> sizes{{2592, 1944}, {1920, 1080}, {1600, 1200}, {640, 480}};
  int subtype = 2 | 4;
  int type = 1;
};

// Plug and Unplug change the set of cameras and report it through the callback given to InitDevs.
// CreateDevice turns a camera index into a handle, StartPreview ties a frame callback to that
// handle, and Deliver looks the callback up and calls it on the caller's thread. Images travel as
// void pointers to Image: one sent by Deliver lasts for the call, one from CreateImage until
// ReleaseImage. Counters, recorded arguments and the fail flags let a test inspect calls or make
// them fail.
class ScriptedCamera : public lumicast::CameraRuntime {
 public:
  using Camera = ScriptedCameraSpec;
  struct Image {
    QImage picture;  // BGR888 or Grayscale8
    int channels = 3;
  };

  ScriptedCamera() { lumicast::SetRuntime(this); }
  ~ScriptedCamera() override { lumicast::SetRuntime(nullptr); }

  // ---- test side ----
  void Plug(int index, Camera camera = {}) {
    // The camera is stored before the callback runs, so a listener may call CreateDevice for it at
    // once. Plugging an index again replaces its spec and reports it once more.
    cameras_[index] = camera;
    if (deviceCallback_ != nullptr) deviceCallback_(1, index, 1, deviceUser_);
  }
  void Unplug(int index) {
    // Handles opened on the camera stay in handles_ until ReleaseDevice: GetDevIndex still answers
    // the index, while GetSubtype gives -1 and the size count is 0.
    cameras_.erase(index);
    if (deviceCallback_ != nullptr) deviceCallback_(1, index, 2, deviceUser_);
  }
  // Sends a frame of the previewed size from camera `index` when it previews.
  bool Deliver(int index, const QImage& frame, int channels = 3) {
    // The callback is copied under the lock and called after it is dropped: mutex_ is not
    // recursive, and a callback that starts or stops a preview would otherwise block itself.
    lumicast::FrameCallback cb = nullptr;
    void* user = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (const auto& [handle, p] : previews_)
        if (handles_[handle] == index) {
          cb = p.first;
          user = p.second;
        }
    }
    if (cb == nullptr) return false;
    // Lives on the stack, so a receiver must copy whatever it keeps past the callback. The frame
    // is not scaled here: the caller picks its size.
    Image img{channels == 1 ? frame.convertToFormat(QImage::Format_Grayscale8)
                            : frame.convertToFormat(QImage::Format_BGR888),
              channels};
    cb(0, &img, 0, user);
    return true;
  }
  bool Registered() const { return deviceCallback_ != nullptr; }
  bool Previewing(int handle) const { return previews_.count(handle) != 0; }
  int Released() const { return released_; }
  int LiveImages() const { return liveImages_; }
  int OpenHandles() const { return static_cast<int>(handles_.size()); }
  QSize LastPreviewSize() const { return lastPreview_; }
  std::vector<float> rotations;
  bool failText = false;
  bool failSave = false;
  lumicast::TextFont lastFont;
  QPoint lastTextPoint;

  // A grey picture with a red square marking its top left corner.
  static QImage Pattern(QSize size) {
    QImage img(size, QImage::Format_RGB888);
    img.fill(QColor(128, 128, 128));
    QPainter(&img).fillRect(0, 0, size.width() / 10, size.height() / 10, Qt::red);
    return img;
  }

  // ---- runtime side ----
  void InitDevs(lumicast::DeviceCallback cb, void* user) override {
    deviceCallback_ = cb;
    deviceUser_ = user;
    // Cameras plugged before the registration are announced here, so a test may plug them before
    // or after the callback is set.
    if (cb != nullptr)
      for (const auto& [index, c] : cameras_) cb(1, index, 1, user);
  }
  int CreateDevice(int, int index) override {
    if (cameras_.count(index) == 0) return 0;
    handles_[nextHandle_] = index;
    return nextHandle_++;
  }
  int GetDevVelloxType(int h) override { return Cam(h) != nullptr ? Cam(h)->type : 0; }
  int GetDevIndex(int h) override { return handles_.count(h) != 0 ? handles_[h] : -1; }
  int GetSubtype(int h) override { return Cam(h) != nullptr ? Cam(h)->subtype : -1; }
  int GetResolutionCountEx(int h, int) override { return Cam(h) != nullptr ? int(Cam(h)->sizes.size()) : 0; }
  int GetResolutionWidthEx(int h, int, int i) override { return Cam(h)->sizes.at(i).width(); }
  int GetResolutionHeightEx(int h, int, int i) override { return Cam(h)->sizes.at(i).height(); }
  int StartPreview(int h, lumicast::FrameCallback cb, void* user, int res, int) override {
    std::lock_guard<std::mutex> lock(mutex_);
    previews_[h] = {cb, user};
    if (Cam(h) != nullptr) lastPreview_ = Cam(h)->sizes.at(res);
    return 0;
  }
  int StopPreview(int h) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return previews_.erase(h) != 0 ? 0 : -1;
  }
  int ReleaseDevice(int h) override {
    handles_.erase(h);
    ++released_;
    return 0;
  }
  int ShowProperty(int, QWidget*) override { return 0; }

  int GetImageProperty(void* image, int what) override {
    auto* img = static_cast<Image*>(image);
    switch (what) {
      case 1:
        return img->picture.width();
      case 2:
        return img->picture.height();
      case 3:
        return img->channels;
      case 4:
        return img->picture.bytesPerLine();
      default:
        return 0;
    }
  }
  const uint8_t* GetImageData(void* image) override { return static_cast<Image*>(image)->picture.constBits(); }
  void* CreateImage(int w, int h, const uint8_t* bgr, int stride) override {
    ++liveImages_;
    // copy() gives the image its own pixels; without it the QImage would keep pointing into the
    // caller's buffer.
    return new Image{QImage(bgr, w, h, stride, QImage::Format_BGR888).copy(), 3};
  }
  int RotateImage(void* image, float degrees) override {
    rotations.push_back(degrees);
    auto* img = static_cast<Image*>(image);
    // Counterclockwise degrees, as the runtime counts them.
    img->picture = img->picture.transformed(QTransform().rotate(-degrees));
    return 0;
  }
  int DrawText(void* image, const lumicast::TextFont& font, int x, int y, const std::string& text, uint32_t color,
               int) override {
    // Recorded ahead of the failText check, so a test can look at the arguments of a call that it
    // makes fail.
    lastFont = font;
    lastTextPoint = QPoint(x, y);
    if (failText) return -1;
    auto* img = static_cast<Image*>(image);
    QPainter p(&img->picture);
    QFont f(QString::fromStdString(font.face));
    f.setPixelSize(font.pixelHeight);
    p.setFont(f);
    // The low byte is red: 0x0000FF draws pure red, 0xFF0000 pure blue.
    p.setPen(QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
    p.drawText(QRect(x, y, img->picture.width(), img->picture.height()), Qt::AlignLeft | Qt::AlignTop,
               QString::fromStdString(text));
    return 0;
  }
  int SaveImage(void* image, const std::string& path, int) override {
    if (failSave) return -1;
    return QImageWriter(QString::fromStdString(path), "jpeg").write(static_cast<Image*>(image)->picture) ? 0 : -1;
  }
  void ReleaseImage(void* image) override {
    --liveImages_;
    delete static_cast<Image*>(image);
  }

 private:
  // Null for an unknown handle and for one whose camera was unplugged. The pointer holds until
  // that camera is erased, since map entries do not move.
  Camera* Cam(int h) {
    auto it = handles_.find(h);
    if (it == handles_.end()) return nullptr;
    auto c = cameras_.find(it->second);
    return c == cameras_.end() ? nullptr : &c->second;
  }

  std::map<int, Camera> cameras_;
  std::map<int, int> handles_;  // handle -> index
  std::map<int, std::pair<lumicast::FrameCallback, void*>> previews_;
  lumicast::DeviceCallback deviceCallback_ = nullptr;
  void* deviceUser_ = nullptr;
  // Counting from 100 keeps handles apart from 0, the failure value of CreateDevice, and from
  // small camera indexes.
  int nextHandle_ = 100;
  int released_ = 0;
  int liveImages_ = 0;
  QSize lastPreview_;
  std::mutex mutex_;
};
