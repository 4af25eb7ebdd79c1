// The scan settings as the capture tool bar and the page-scan panel use
// them: where a capture goes, the page mode and flatten option a flatten
// preview is made with, and the panel's page-scan and merge buttons, put
// away while a recording runs. The scan settings panel implements it.
#pragma once

class CaptureChoices {
 public:
  virtual ~CaptureChoices() = default;

  // Capture target 0 to 3: insert before, replace, insert after, append.
  virtual int CaptureTarget() const = 0;
  // The page mode last chosen: 0 double page, 1 single page, 2 keep the
  // picture as captured.
  virtual int PageMode() const = 0;
  // The flatten option flag the capture road passes on.
  virtual bool GetFlatOptionFlag() const = 0;
  virtual void ShowAutoScanButton(bool show) = 0;
  // The page-scan and merge buttons hidden; shown again, the merge button
  // only for the keep-as-captured page mode.
  virtual void HideScanButtons() = 0;
  virtual void RestoreScanButtons() = 0;
};
