// A tool panel the assist bar docks at the right of the centre (saturation,
// contrast and sharpen; watermark; fill hole) as the bar and the main window
// work it. The side panels implement it.
#pragma once

enum class SideTool { kSaturation, kWaterMark, kFillHole };

class DockedTool {
 public:
  virtual ~DockedTool() = default;

  // Open, docked beside the centre.
  virtual bool IsOpen() const = 0;
  // Docks the panel beside the centre, the main controls and the batch
  // panel put away, and sets the active view up for the tool.
  virtual void Open() = 0;
  // The cancel button: the active view back to its source, the panel
  // closed, the main window as before.
  virtual void Cancel() = 0;
};
