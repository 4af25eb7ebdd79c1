/*
 * Holds the state of one view, guarded by a mutex: the page as loaded, the page as edited, zoom,
 * mode, frame, angles and watermark. An edit builds a new image and swaps it in through
 * SetCurrentLocked, so a matrix handed out earlier by Snapshot or CurrentImage keeps its pixels.
 * Drawing, crop, fills and watermark burning build on the edited page, while Rotate, Enhance and
 * RemoveBackground start from the loaded one and so drop earlier edits. After a visible change,
 * Changed asks the window to repaint, outside the lock. Methods ending in Locked expect the caller
 * to hold the mutex.
 */
#include "pageview/view/View.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include "pageview/passes/Background.h"
#include "pageview/passes/HoleFill.h"
#include "pageview/passes/PageViewPasses.h"
#include "ui/message.h"

namespace pageview {
namespace {

constexpr double kMinScale = 0.02;
constexpr double kMaxScale = 16;

QString Now() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

// The view's free rotation: positive degrees turn clockwise on screen, the
// canvas grows to hold the page and the new corners are paper white.
cv::Mat TurnPage(const cv::Mat& page, double degrees) {
  const double turns = degrees / 90.0;
  // Whole quarter turns are done without interpolation, so the page keeps its exact pixels.
  if (turns == std::floor(turns)) {
    cv::Mat out;
    // The double modulo brings negative turns into 0..3: -90 degrees is -1, then 3, a quarter turn
    // to the left.
    switch (((static_cast<long long>(turns) % 4) + 4) % 4) {
      case 0: return page;
      case 1: cv::rotate(page, out, cv::ROTATE_90_CLOCKWISE); return out;
      case 2: cv::rotate(page, out, cv::ROTATE_180); return out;
      default: cv::rotate(page, out, cv::ROTATE_90_COUNTERCLOCKWISE); return out;
    }
  }
  const double r = degrees * CV_PI / 180.0;
  const double s = std::abs(std::sin(r)), c = std::abs(std::cos(r));
  const int w = page.cols, h = page.rows;
  // The bounding box of the turned page: 1000 x 2000 at 30 degrees needs 2000 * 0.5 + 1000 * 0.866
  // = 1866 by 500 + 1732 = 2232.
  const int nw = static_cast<int>(h * s + w * c), nh = static_cast<int>(w * s + h * c);
  // OpenCV counts positive angles counter-clockwise, hence the minus sign; the two additions below
  // move the page's centre to that of the larger canvas.
  cv::Mat m = cv::getRotationMatrix2D(cv::Point2f((w - 1) / 2.0f, (h - 1) / 2.0f), -degrees, 1.0);
  m.at<double>(0, 2) += (nw - w) / 2.0;
  m.at<double>(1, 2) += (nh - h) / 2.0;
  cv::Mat out;
  cv::warpAffine(page, out, m, cv::Size(nw, nh), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(255));
  return out;
}

double FitScale(const cv::Mat& image, const cv::Size& window) {
  if (image.empty() || window.width <= 0 || window.height <= 0) return 1;
  return std::min(static_cast<double>(window.width) / image.cols, static_cast<double>(window.height) / image.rows);
}

}  // namespace

ViewSnapshot View::Snapshot() const {
  std::lock_guard lock(mutex_);
  ViewSnapshot s;
  s.image = current_;
  s.version = version_;
  s.watermark = watermark_;
  s.fit = fit_;
  s.scale = scale_;
  s.centre = centre_;
  s.mode = mode_;
  s.frame = FrameLocked();
  s.selFrame = selFrame_;
  s.annotating = mode_ == ViewMode::kAnnotate;
  s.annotate = annotate_;
  if (mode_ == ViewMode::kCurve) s.curves = curves_.Get();
  return s;
}

void View::SetPlacement(const QRect& rect) {
  {
    std::lock_guard lock(mutex_);
    placement_ = rect;
  }
  Changed();
}

void View::SetShown(bool shown) {
  {
    std::lock_guard lock(mutex_);
    shown_ = shown;
  }
  Changed();
}

void View::SetSelFrame(bool draw) {
  {
    std::lock_guard lock(mutex_);
    selFrame_ = draw;
  }
  Changed();
}

QRect View::Placement() const {
  std::lock_guard lock(mutex_);
  return placement_;
}

bool View::Shown() const {
  std::lock_guard lock(mutex_);
  return shown_;
}

int View::SetImage(const std::string& path) {
  if (path.empty()) {
    Clear();
    return 0;
  }
  // The file is read before the lock is taken, so a slow load does not hold up painting or other
  // calls on the view.
  LoadedImage page = LoadImageFile(path);
  WatermarkStyle style;
  bool watermark;
  {
    std::lock_guard lock(mutex_);
    // Curves belong to their page; a reload of the same page keeps them.
    if (path != path_) curves_.Clear();
    path_ = path;
    loaded_ = page.image;
    resolution_ = page.resolution;
    SetCurrentLocked(loaded_);
    // A reloaded page already shows the angle in force; a new one is not
    // turned by it.
    baseAngle_ = lastAngle_;
    fit_ = true;
    hasDoneFill_ = false;
    frame_ = DefaultFrameLocked(mode_);
    watermark_ = {};
    style = watermarkStyle_;
    watermark = watermarkOn_;
  }
  if (watermark && !page.image.empty()) {
    WatermarkPatch patch = RenderWatermark(style, page.image.size(), Now());
    std::lock_guard lock(mutex_);
    // The local page still holds its pixels, so their address cannot be reused; equal pointers
    // mean that no other page was loaded while the overlay was rendered.
    if (loaded_.data == page.image.data) watermark_ = patch;
  }
  Changed();
  return page.image.empty() ? -1 : 0;
}

// Mode, angles and the watermark style stay, so a page loaded later gets the overlay again if it
// was on.
void View::Clear() {
  {
    std::lock_guard lock(mutex_);
    loaded_.release();
    resolution_ = {};
    path_.clear();
    curves_.Clear();
    SetCurrentLocked(cv::Mat());
    hasDoneFill_ = false;
    frame_ = {};
    watermark_ = {};
  }
  Changed();
}

void View::Fit() {
  {
    std::lock_guard lock(mutex_);
    fit_ = true;
  }
  Changed();
}

void View::ActualSize() {
  {
    std::lock_guard lock(mutex_);
    fit_ = false;
    scale_ = 1;
    centre_ = cv::Point2d(current_.cols / 2.0, current_.rows / 2.0);
  }
  Changed();
}

void View::Zoom(double factor, const cv::Size& window) {
  {
    std::lock_guard lock(mutex_);
    // Leaving the fitted display starts from the scale on screen: fitted at 0.3, one step of 1.25
    // gives 0.375 rather than a jump from an old scale.
    if (fit_) {
      scale_ = FitScale(current_, window);
      centre_ = cv::Point2d(current_.cols / 2.0, current_.rows / 2.0);
      fit_ = false;
    }
    scale_ = std::clamp(scale_ * factor, kMinScale, kMaxScale);
  }
  Changed();
}

void View::Pan(const cv::Point2d& pageDelta, const cv::Size& window) {
  {
    std::lock_guard lock(mutex_);
    if (fit_) return;
    // Moving the page right brings a point further left to the middle, hence the subtraction; the
    // clamp keeps the middle of the window on the page.
    centre_ -= pageDelta;
    centre_.x = std::clamp(centre_.x, 0.0, static_cast<double>(current_.cols));
    centre_.y = std::clamp(centre_.y, 0.0, static_cast<double>(current_.rows));
  }
  Changed();
}

void View::ShowSource() {
  {
    std::lock_guard lock(mutex_);
    SetCurrentLocked(loaded_);
    // Clearing both angles makes the next Rotate turn by its full value; BackToSource keeps the
    // angles.
    baseAngle_ = 0;
    lastAngle_ = 0;
    hasDoneFill_ = false;
    frame_ = DefaultFrameLocked(mode_);
  }
  Changed();
}

void View::BackToSource() {
  {
    std::lock_guard lock(mutex_);
    SetCurrentLocked(loaded_);
    hasDoneFill_ = false;
    frame_ = DefaultFrameLocked(mode_);
    watermarkOn_ = false;
    watermark_ = {};
  }
  Changed();
}

cv::Size View::LoadedSize() const {
  std::lock_guard lock(mutex_);
  return loaded_.size();
}

cv::Mat View::CurrentImage() const {
  std::lock_guard lock(mutex_);
  return current_;
}

Resolution View::CurrentResolution() const {
  std::lock_guard lock(mutex_);
  return resolution_;
}

int View::SaveAs(const std::string& path) const {
  cv::Mat image;
  Resolution resolution;
  {
    std::lock_guard lock(mutex_);
    image = current_;
    resolution = resolution_;
  }
  if (image.empty() || path.empty()) return -1;
  return SaveImageFile(path, image, resolution) ? 0 : -1;
}

ViewMode View::Mode() const {
  std::lock_guard lock(mutex_);
  return mode_;
}

void View::ExitMode() { EnterMode(ViewMode::kNone); }

void View::ToggleMode(ViewMode mode) {
  {
    std::lock_guard lock(mutex_);
    mode_ = mode_ == mode ? ViewMode::kNone : mode;
    frame_ = DefaultFrameLocked(mode_);
  }
  Changed();
}

void View::EnterMode(ViewMode mode) {
  {
    std::lock_guard lock(mutex_);
    // Entering the present mode again must not replace a frame the user has dragged.
    if (mode_ == mode) return;
    mode_ = mode;
    frame_ = DefaultFrameLocked(mode_);
  }
  Changed();
}

void View::LeaveMode(ViewMode mode) {
  {
    std::lock_guard lock(mutex_);
    if (mode_ != mode) return;
    mode_ = ViewMode::kNone;
    frame_ = {};
  }
  Changed();
}

void View::StartAnnotate() { EnterMode(ViewMode::kAnnotate); }

void View::EndAnnotate() { LeaveMode(ViewMode::kAnnotate); }

void View::SetAnnotateStyle(int shape, int size, COLORREF colour) {
  {
    std::lock_guard lock(mutex_);
    if (shape == 4 || shape == 5)
      annotate_.shape = 5;
    else if (shape == 6)
      annotate_.shape = 6;
    annotate_.size = std::clamp(size, 1, 29);
    annotate_.colour = colour & 0xFFFFFF;
  }
  // Settings from the panel resume drawing after the hand tool.
  EnterMode(ViewMode::kAnnotate);
}

bool View::DrawShape(const cv::Point& a, const cv::Point& b, int lineWidth) {
  {
    std::lock_guard lock(mutex_);
    if (mode_ != ViewMode::kAnnotate || current_.empty()) return false;
    const cv::Rect box(cv::Point(std::min(a.x, b.x), std::min(a.y, b.y)),
                       cv::Point(std::max(a.x, b.x), std::max(a.y, b.y)));
    // Only a drag short in both directions is dropped as a click; a long, thin one passes.
    if (box.width < 2 && box.height < 2) return false;
    // The present image may share its pixels with loaded_ and with snapshots being painted, so the
    // shape goes onto a copy.
    cv::Mat next = current_.clone();
    const cv::Scalar colour(GetBValue(annotate_.colour), GetGValue(annotate_.colour), GetRValue(annotate_.colour));
    const int width = std::max(1, lineWidth);
    if (annotate_.shape == 6)
      cv::ellipse(next, (box.tl() + box.br()) / 2, cv::Size(box.width / 2, box.height / 2), 0, 0, 360, colour, width,
                  cv::LINE_AA);
    else
      cv::rectangle(next, box, colour, width, cv::LINE_AA);
    SetCurrentLocked(next);
    hasDoneFill_ = true;
  }
  Changed();
  return true;
}

bool View::HasDoneFill() const {
  std::lock_guard lock(mutex_);
  return hasDoneFill_;
}

void View::SetHasDoneFill(bool done) {
  std::lock_guard lock(mutex_);
  hasDoneFill_ = done;
}

void View::SetFrame(const cv::Rect& frame) {
  {
    std::lock_guard lock(mutex_);
    // A frame dragged wholly outside the page becomes empty, which Crop and InpaintFrame refuse.
    frame_ = frame & cv::Rect(0, 0, current_.cols, current_.rows);
  }
  Changed();
}

void View::ResetFrame() {
  {
    std::lock_guard lock(mutex_);
    frame_ = DefaultFrameLocked(mode_);
  }
  Changed();
}

int View::Crop() {
  {
    std::lock_guard lock(mutex_);
    const cv::Rect frame = FrameLocked();
    if (mode_ != ViewMode::kCrop || frame.empty()) return -1;
    // Without the clone the cropped page would keep the whole larger image in memory.
    SetCurrentLocked(current_(frame).clone());
    frame_ = DefaultFrameLocked(mode_);
    fit_ = true;
  }
  Changed();
  return 0;
}

int View::Rotate(float degrees) {
  cv::Mat source;
  float base;
  {
    std::lock_guard lock(mutex_);
    // Recorded even without an image, because the next load takes it as the base angle.
    lastAngle_ = degrees;
    source = loaded_;
    base = baseAngle_;
  }
  if (source.empty()) return -1;
  // After Rotate(10), a save and a reload, the base is 10, and Rotate(15) turns the reloaded page
  // by the remaining 5.
  cv::Mat turned = TurnPage(source, static_cast<double>(degrees) - base);
  {
    std::lock_guard lock(mutex_);
    if (loaded_.data != source.data) return -1;  // another page came meanwhile
    SetCurrentLocked(turned);
    fit_ = true;
  }
  Changed();
  return 0;
}

int View::InpaintFrame() {
  {
    std::lock_guard lock(mutex_);
    const cv::Rect frame = FrameLocked();
    if (mode_ != ViewMode::kAIFill || frame.empty()) return -1;
    // The fill is drawn from a margin around the frame only.
    const cv::Rect around =
        cv::Rect(frame.x - 16, frame.y - 16, frame.width + 32, frame.height + 32) & cv::Rect(0, 0, current_.cols, current_.rows);
    if (around == frame) return -1;  // nothing left to fill from
    cv::Mat next = current_.clone();
    cv::Mat mask = cv::Mat::zeros(around.size(), CV_8U);
    // Shifts the frame into the margin's coordinates: a frame at (100, 100) has its margin start
    // at (84, 84) and is masked from (16, 16).
    mask(frame - around.tl()).setTo(255);
    cv::Mat filled;
    cv::inpaint(next(around), mask, filled, 5, cv::INPAINT_TELEA);
    filled.copyTo(next(around));
    SetCurrentLocked(next);
  }
  Changed();
  return 0;
}

void View::SetHoleType(int type) {
  std::lock_guard lock(mutex_);
  holeType_ = type == 1 ? 1 : 0;
}

int View::FillHoles(int radius) {
  int found;
  {
    std::lock_guard lock(mutex_);
    if (mode_ != ViewMode::kFillHole || current_.empty()) return -1;
    cv::Mat next = current_.clone();
    found = FillPunchHoles(next, FrameLocked(), holeType_ == 1 ? HoleDetection::kRadius : HoleDetection::kDefault,
                           holeType_ == 1 ? radius : 0);
    // With nothing found the copy is dropped, so the version stays and no repaint follows.
    if (found > 0) SetCurrentLocked(next);
  }
  if (found > 0) Changed();
  return found;
}

int View::Enhance(int saturation, int contrast, int sharpen) {
  cv::Mat source;
  {
    std::lock_guard lock(mutex_);
    source = loaded_;
  }
  if (source.empty()) return -1;
  cv::Mat out = source.clone();
  const int result = PageView_SaturaionContrastSharpen2(out, saturation, contrast, sharpen);
  if (result != 0) return result;
  {
    std::lock_guard lock(mutex_);
    if (loaded_.data != source.data) return -1;
    SetCurrentLocked(out);
  }
  Changed();
  return 0;
}

int View::RemoveBackground(int threshold) {
  cv::Mat source;
  {
    std::lock_guard lock(mutex_);
    source = loaded_;
  }
  if (source.empty()) return -1;
  cv::Mat out;
  // A greater strength gives a lower limit: 30 becomes 225, 100 becomes 155.
  pageview::RemoveBackground(source, &out, 255 - std::clamp(threshold, 1, 100));
  {
    std::lock_guard lock(mutex_);
    if (loaded_.data != source.data) return -1;
    SetCurrentLocked(out);
  }
  Changed();
  return 0;
}

void View::DrawWatermark(const WatermarkStyle& style) {
  cv::Size size;
  {
    std::lock_guard lock(mutex_);
    // Style and switch are stored so that SetImage can render the overlay anew for the next page.
    watermarkStyle_ = style;
    watermarkOn_ = true;
    size = current_.size();
  }
  WatermarkPatch patch = RenderWatermark(style, size, Now());
  {
    std::lock_guard lock(mutex_);
    watermark_ = patch;
  }
  Changed();
}

void View::BurnWatermark() {
  {
    std::lock_guard lock(mutex_);
    if (watermark_.image.isNull() || current_.empty()) return;
    cv::Mat next = current_.clone();
    pageview::BurnWatermark(watermark_, next);
    SetCurrentLocked(next);
    // Dropped together with the burn, or the window would draw the mark a second time over itself.
    watermark_ = {};
    watermarkOn_ = false;
  }
  Changed();
}

void View::DropWatermark() {
  {
    std::lock_guard lock(mutex_);
    watermarkOn_ = false;
    watermark_ = {};
  }
  Changed();
}

void View::AttachWindow(HWND hwnd) {
  window_.store(hwnd);
  updatePending_.store(false);
  Changed();
}

void View::Changed() {
  const HWND hwnd = window_.load();
  // The exchange returns the old flag, so ten changes before the window reacts post a single
  // message. A failed post lowers the flag again, or no later change would be sent.
  if (hwnd == nullptr || updatePending_.exchange(true)) return;
  if (!ui::PostMessage(hwnd, kViewChangedMessage)) updatePending_.store(false);
}

void View::SetCurrentLocked(cv::Mat image) {
  current_ = std::move(image);
  // The window's scaled copy is keyed on this number, so an image swapped in without raising it
  // would not appear at reduced sizes.
  ++version_;
}

cv::Rect View::DefaultFrameLocked(ViewMode mode) const {
  const int w = current_.cols, h = current_.rows;
  switch (mode) {
    // A margin of a twentieth on each side: 1000 x 1410 gives x 50, y 70, 900 x 1270. Sides under
    // 20 pixels get no margin.
    case ViewMode::kCrop: return cv::Rect(w / 20, h / 20, w - 2 * (w / 20), h - 2 * (h / 20));
    case ViewMode::kFillHole: return cv::Rect(0, 0, w, h);
    default: return {};
  }
}

// Clipped again because a swap such as Rotate can change the page's size after the frame was set.
cv::Rect View::FrameLocked() const { return frame_ & cv::Rect(0, 0, current_.cols, current_.rows); }

}  // namespace pageview
