// The page preview's views as the tools beside it see them: which view is
// shown and active, the views shown, the halves' files, and the preview's
// place in the main window.
#pragma once

#include <string>

#include "win/types.h"

class PreviewViews {
 public:
  virtual ~PreviewViews() = default;

  // 0 single, 1 left, 2 right, -1 none.
  virtual int GetShowMode() const = 0;
  // The page view handle of the active view; 0 without one.
  virtual int GetActiveView() const = 0;
  // The shown views; the single view, once shown, loads the remembered Source.
  virtual void SetViewLayout(bool single, bool left, bool right) = 0;
  // The left or right view shows the file; an empty path empties it.
  virtual void SetLeftImage(const std::u16string& path) = 0;
  virtual void SetRightImage(const std::u16string& path) = 0;
  // The preview fills the area (the main window's client coordinates).
  virtual void PlaceIn(const RECT& area) = 0;
};
