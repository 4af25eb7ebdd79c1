// The curve mode of the page preview's single view as the curves bar and the
// assist bar drive it: the curves bar's set-up and its dot tools.
#pragma once

class CurveEditing {
 public:
  virtual ~CurveEditing() = default;

  // The curves bar readied for the current page: its page types and the
  // finger removal setting.
  virtual void PrepareCurvesBar() = 0;
  // Automatic dots for the current page, dot editing left.
  virtual void StartAutoCurve() = 0;
  virtual void AddCurveDot() = 0;
  virtual void RemoveCurveDot() = 0;
  virtual void MoveCurveDot() = 0;
  // Removes every dot of the curve.
  virtual void RemoveCurve() = 0;
  virtual void ExitCurveMode() = 0;
};
