// The edit modes of the page preview's active view that the pop-up tools
// drive: pen annotation, crop, free rotation and intelligent fill.
#pragma once

#include "win/types.h"

class ViewEditModes {
 public:
  virtual ~ViewEditModes() = default;

  // Draws the pen's shape of the size and colour; the view's result.
  virtual int DrawAnnotate(int size, COLORREF colour, int shapeType) = 0;
  virtual void EndAnnotate() = 0;
  virtual void ApplyCrop() = 0;
  virtual void RotateActiveView(float angle) = 0;
  virtual void EnterAIFillMode() = 0;
  virtual bool IsAIFilling() const = 0;
  // 0 when the fill was made.
  virtual int ApplyAIFill() = 0;
};
