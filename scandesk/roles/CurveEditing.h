// The curve mode of the page preview's single view as the curves bar and the
// assist bar drive it: the curves bar itself and its dot tools.
#pragma once

class CDlg_ImgOperator_AlphaBK;

class CurveEditing {
 public:
  virtual ~CurveEditing() = default;

  // The curves bar the preview shows under the view in curve mode.
  virtual CDlg_ImgOperator_AlphaBK& CurvePanel() = 0;
  virtual void AddCurveDot() = 0;
  virtual void RemoveCurveDot() = 0;
  virtual void MoveCurveDot() = 0;
  // Removes every dot of the curve.
  virtual void RemoveCurve() = 0;
  virtual void ExitCurveMode() = 0;
};
