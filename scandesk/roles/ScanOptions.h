// What the page list's capture intake and the preview's flatten read of the
// scan settings panel: the page mode, colour and crop choices a capture is
// filed with, and whether the scan replaces the chosen page. The scan
// settings panel implements it.
#pragma once

class ScanOptions {
 public:
  virtual ~ScanOptions() = default;

  // Page mode: 0 double page split into halves, 1 single page, 2 keep the
  // picture as captured.
  virtual int GetImageProcessType() const = 0;
  // Colour code of new pages (1 colour, 2 grey, 3 black and white, 5
  // white-paper seal, 6 remove background).
  virtual int ColorCode() const = 0;
  // Deskew and crop of one document, of several.
  virtual bool IsDeskewCropChecked() const = 0;
  virtual bool IsMultiDeskewCropChecked() const = 0;
  // The flatten option flag the capture road passes on.
  virtual bool GetFlatOptionFlag() const = 0;
  // The scan type is replace.
  virtual bool IsReplaceChecked() const = 0;
};
