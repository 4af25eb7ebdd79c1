// Zoom steps of the live camera view and the zoom slider's step count.
#pragma once

namespace capture {

inline constexpr double kZoomStep = 1.2;
inline constexpr double kZoomMax = 16.0;
inline constexpr int kZoomSliderMax = 16;

// One step in (x 1.2, at most 16) or out (/ 1.2, at least 1).
double NextZoom(double zoom, bool in);
// The slider position for a zoom: 0 for exactly 1, else the fewest
// divisions by 1.2 (single precision) that bring it to 1 or below.
int SliderStepOf(double zoom);
// The zoom a slider position asks for: 1.2 to the n, at most 16.
double ZoomOfSliderStep(int n);

// The zoom label's timer: shown at a step, hidden at the third tick after
// it was first shown (later steps do not restart the count).
struct ZoomLabel {
  bool shown = false;
  bool armed = false;
  int ticks = 0;
  void Show() { shown = armed = true; }
  // One 500 ms tick; true when the label was hidden by it.
  bool Tick();
};

}  // namespace capture
