/*
 * Provides a drawing surface that stands in for a painter's device or a window. Create binds it,
 * dc gives a painter in the target's coordinates, and the destructor copies the result to a
 * painter target if asked to. Printers and pictures get no surface: dc hands out their own
 * painter. The target painter is not owned and has to stay active until the copy back.
 */
#include "controls/FMemDC.h"

#include <QPaintDevice>
#include <QPixmap>

namespace controls {
namespace {

// Font sizes in points follow the resolution of the device the buffer
// stands in for.
void MatchResolution(QImage& img, const QPaintDevice* device) {
  if (!device) return;
  img.setDotsPerMeterX(qRound(device->logicalDpiX() / 0.0254));
  img.setDotsPerMeterY(qRound(device->logicalDpiY() / 0.0254));
}

}  // namespace

FMemDC::FMemDC(QPainter* target, const QRect& rect, bool copyBackground)
    : copyBackOnDestroy_(true) {
  Create(target, rect, copyBackground, true);
}

FMemDC::FMemDC(bool copyBackOnDestroy) : copyBackOnDestroy_(copyBackOnDestroy) {}

FMemDC::~FMemDC() {
  if (isMemDC_) {
    // Before Release, which drops both the surface and the target this needs.
    if (copyBackOnDestroy_) CopyBack();
    Release();
  }
  // A printer target only lent its painter: nothing of it is released.
}

void FMemDC::Create(QPainter* target, const QRect& rect, bool copyBackground, bool copyBack) {
  QPaintDevice* device = target ? target->device() : nullptr;
  const bool printing =
      device && (device->devType() == QInternal::Printer || device->devType() == QInternal::Picture);
  copyBackOnDestroy_ = copyBack;
  isMemDC_ = !printing;
  if (printing) {
    Release();
    target_ = target;
    rect_ = rect;
    return;
  }
  Release();
  // Set after Release, since that clears the target.
  target_ = target;
  QRect r = rect;
  // Only a rectangle with both sizes zero is replaced; one with a single zero side ends below
  // without a surface.
  if (r.isNull() && target) {
    r = target->hasClipping() ? target->clipBoundingRect().toAlignedRect()
                              : (device ? QRect(0, 0, device->width(), device->height()) : QRect());
  }
  rect_ = r;
  if (r.width() <= 0 || r.height() <= 0) return;
  surface_ = QImage(r.size(), QImage::Format_ARGB32_Premultiplied);
  surface_.fill(0);
  MatchResolution(surface_, device);
  if (copyBackground && device) {
    QImage src;
    if (device->devType() == QInternal::Image)
      src = *static_cast<QImage*>(device);
    else if (device->devType() == QInternal::Pixmap)
      src = static_cast<QPixmap*>(device)->toImage();
    if (!src.isNull()) {
      // The source image is in device pixels, so r goes through the painter's transform: moved by
      // (10, 20), a 50 by 30 box at (0, 0) is read from (10, 20).
      const QRect devRect = target->transform().mapRect(r);
      QPainter p(&surface_);
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.drawImage(QPoint(0, 0), src, devRect);
    }
  }
}

void FMemDC::Create(QWidget* window, const QRect& rect, bool copyBackground, bool copyBack) {
  Release();
  copyBackOnDestroy_ = copyBack;
  isMemDC_ = true;
  window_ = window;
  rect_ = rect.isNull() && window ? window->rect() : rect;
  if (rect_.width() <= 0 || rect_.height() <= 0) return;
  surface_ = QImage(rect_.size(), QImage::Format_ARGB32_Premultiplied);
  surface_.fill(0);
  MatchResolution(surface_, window);
  if (copyBackground && window) {
    // grab renders the window now, so its paint handlers run inside this call while the surface is
    // still blank.
    const QImage shot = window->grab(rect_).toImage();
    QPainter p(&surface_);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(0, 0), shot);
  }
  // The window's device context is given back at once: no target remains.
  target_ = nullptr;
}

void FMemDC::Release() {
  // The painter goes first because it must not outlive the image it paints on.
  painter_.reset();
  surface_ = QImage();
  target_ = nullptr;
}

QPainter& FMemDC::dc() {
  if (!isMemDC_ && target_) return *target_;
  if (!painter_) {
    painter_ = std::make_unique<QPainter>();
    // With an empty rectangle the painter is never begun, and drawing through it has no effect.
    if (!surface_.isNull()) {
      painter_->begin(&surface_);
      // For a buffer at (10, 20), drawing at (10, 20) reaches surface pixel (0, 0).
      painter_->translate(-rect_.topLeft());
    }
  }
  return *painter_;
}

void FMemDC::CopyBack() {
  if (!target_ || !target_->isActive() || surface_.isNull()) return;
  // Drawing has to be finished before the surface is read.
  if (painter_) painter_->end();
  target_->drawImage(rect_.topLeft(), surface_);
}

}  // namespace controls
