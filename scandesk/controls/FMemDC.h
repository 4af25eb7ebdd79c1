// FMemDC: an off-screen drawing surface standing in for a target. Paint
// handlers draw into it and it reaches the target in one copy when it goes;
// a dialog keeps one for its whole life as the background its skinned
// controls continue.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <memory>

#include "win/types.h"

namespace controls {

class FMemDC {
 public:
  // The paint-handler form: bound to `target` at once, copied back to it
  // when destroyed.
  FMemDC(QPainter* target, const QRect& rect, bool copyBackground);
  // Binds nothing; Create follows. Dialogs hold their background this way
  // with copyBackOnDestroy false.
  explicit FMemDC(bool copyBackOnDestroy);
  virtual ~FMemDC();
  FMemDC(const FMemDC&) = delete;
  FMemDC& operator=(const FMemDC&) = delete;

  // Binds the buffer to a painter's device: a surface of `rect` (the
  // painter's clip box when `rect` is empty) in the target's coordinates,
  // starting with the target's pixels when `copyBackground` is set and the
  // target can be read (an image or pixmap). A printer target is drawn on
  // directly. A second Create releases the first surface.
  void Create(QPainter* target, const QRect& rect, bool copyBackground, bool copyBack);
  // Binds the buffer to a window outside painting, as a dialog makes its
  // background: the window is only used to make the surface, so nothing is
  // ever copied back to it. `rect` empty means the window's client area.
  void Create(QWidget* window, const QRect& rect, bool copyBackground, bool copyBack);
  void Release();

  // The painter over the surface (over the target for a printer), in the
  // target's coordinates.
  QPainter& dc();
  // The surface; its pixel (0, 0) is Rect().topLeft().
  const QImage& Surface() const { return surface_; }
  const QRect& Rect() const { return rect_; }
  bool IsMemDC() const { return isMemDC_; }
  bool IsBound() const { return isMemDC_ ? !surface_.isNull() : target_ != nullptr; }
  // The window the buffer was made for (the window form of Create), if any.
  QWidget* Window() const { return window_; }

 private:
  void CopyBack();

  QImage surface_;
  std::unique_ptr<QPainter> painter_;
  QPainter* target_ = nullptr;  // not owned; only while copy back can reach it
  QPointer<QWidget> window_;
  QRect rect_;
  bool isMemDC_ = true;
  bool copyBackOnDestroy_;
};

}  // namespace controls
