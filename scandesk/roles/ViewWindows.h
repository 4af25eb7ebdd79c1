// Page view windows the page preview makes for other dialogs (the flatten
// preview's three views): made, shown, loaded, framed, passed and closed by
// their handle.
#pragma once

#include <string>

class QWidget;

class ViewWindows {
 public:
  virtual ~ViewWindows() = default;

  // A view window in the parent; its handle, 0 when none was made.
  virtual int CreateView(QWidget* parent, int x, int y, int width, int height, int index) = 0;
  virtual void ShowView(int view, bool show) = 0;
  // The view shows the file; an empty path empties it.
  virtual int SetViewImage(int view, const std::u16string& path) = 0;
  virtual void DestroyView(int view) = 0;
  virtual void DrawViewSelFrame(int view, bool draw) = 0;
  // The flatten's background removal at the threshold on the view's image.
  virtual int ViewThresholdDelBack(int view, int threshold) = 0;
};
