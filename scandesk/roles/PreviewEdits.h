// An edit on the page preview's views as a tool sees it: the views' unsaved
// flags, the question to save one, and leaving the tool (its edit mode, the
// assist bar back, the bar's tool-under-way flag cleared).
#pragma once

class PreviewEdits {
 public:
  virtual ~PreviewEdits() = default;

  virtual bool IsViewModified(int view) const = 0;
  virtual void SetActiveViewModified() = 0;
  virtual void ClearActiveViewModified() = 0;
  // Asks to save the view's unsaved edits. True when nothing was unsaved or
  // the edit was saved; false when the operator reverted it or the save
  // failed (the edit and its flag then stay).
  virtual bool ConfirmSaveView(int view) = 0;
  // Leaves the edit mode of the active view.
  virtual void ExitOperatorMode() = 0;
  // Shows or hides the assist tool bar.
  virtual void ShowAssistBar(bool show) = 0;
  // The edit opened from the assist bar is over.
  virtual void EndToolUse() = 0;
};
