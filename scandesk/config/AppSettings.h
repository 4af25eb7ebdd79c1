// AppSettings: one text value per Config.xml key, read by Load, changed in
// memory by the panels that own each setting, written back by Save.
// Values are text ("%d" numbers, "0"/"1" flags); readers convert them.
#pragma once

#include <string>

class XmlDocument;

class AppSettings {
 public:
  // The built-in defaults (used when the file lacks a key).
  AppSettings();

  // Reads the file into the record; on success the path becomes the file
  // Save writes to. A file the parser indexes only in part is read as far
  // as it goes. False when nothing could be read.
  bool Load(const std::string& path);
  // Writes every field into the file Load read: known elements and
  // attributes are updated, missing ones added, everything else kept.
  // False when there is no such file or it could not be written.
  bool Save();

  // Reads the settings from a loaded document (the root's children; also
  // the elements an unended root left at the top level).
  void ReadFrom(XmlDocument& doc);
  // Updates the settings in a loaded document.
  void WriteTo(XmlDocument& doc) const;
  // A new Config.xml holding every key in the default file's order and
  // layout, with this record's values.
  std::u16string BuildDefaultDocument() const;
  // The values of a freshly written Config.xml (which differ from the
  // constructor's for some keys).
  static AppSettings FileDefaults(const std::u16string& languageMode);

  // The stored registration's secret cannot be opened here: the account
  // counts as not logged in.
  bool ClientSecretLocked() const { return TQOnlineOcrClientSecret.empty() && !lockedClientSecret.empty(); }

  // DPIX and DPIY when they are positive numbers, else 200.
  int DpiX() const;
  int DpiY() const;

  std::u16string OutputImageFormat;
  std::u16string FlatOutputFormat;
  std::u16string OutputDir;
  std::u16string Log;
  std::u16string Threshold_FlatToBlackWhite;
  std::u16string DPIX;
  std::u16string DPIY;
  std::u16string ImageNamePrefix;
  std::u16string ResolutionIndex;
  std::u16string ImageXuLie;
  std::u16string ImageQuality;
  std::u16string PDFQuality;
  std::u16string KeepVal_SaturationContrastSharpen;
  bool startScanTipShown = false;  // TooltipState/StartScan/@hasClick
  std::u16string LanguageMode;
  std::u16string AutoFlat;
  std::u16string RemoveFinger;
  std::u16string RemoveEdge;
  // ExportSetting
  std::u16string ImageType_SourceCheck;
  std::u16string ImageType_ProcessedCheck;
  std::u16string SplitCheck;
  std::u16string ExportType;
  std::u16string Image;
  std::u16string ExportDirectory;
  std::u16string OcrSaveType;
  std::u16string ExporOcrLanguage;
  std::u16string TQOnlineOcrRegister;
  std::u16string TQOnlineOcrClientId;
  std::u16string TQOnlineOcrClientSecret;  // plain in memory, protected in the file
  // Not stored apart: a protected secret this account cannot open (no or
  // another key), written back as it was read until a new one replaces it.
  std::u16string lockedClientSecret;
  std::u16string TQOnlineOcrHost;          // the online OCR service's host[:port]; empty: none
  // CameraTracker
  std::u16string ShowFlag;
  std::u16string Left;
  std::u16string Top;
  std::u16string Right;
  std::u16string Bottom;
  // VideoRecord
  std::u16string Format;
  std::u16string Size;
  std::u16string FrameRate;
  std::u16string CompressionRatio;
  std::u16string SavePath;
  std::u16string lastSelNode;
  // CameraSetting
  std::u16string ClrMode;
  std::u16string ScanType;
  std::u16string ImageProcessType;
  std::u16string DeskewCrop;
  std::u16string MultiDeskewCrop;
  // WaterMark
  std::u16string Type;
  std::u16string FontSize;
  std::u16string FontColor;
  std::u16string ShowText;
  std::u16string Angle;
  std::u16string Alpha;
  std::u16string x;
  std::u16string y;
  std::u16string OrderAdjust;
  std::u16string BlankPaperCheck;
  std::u16string OcrElseOption;
  std::u16string OcrLanguage;
  std::u16string GongWenOCR;
  std::u16string TQOCROptions;
  std::u16string TQProcessMode;
  bool cardSideFlag = true;  // not stored: the card-side alternation flag
  std::u16string CameraExposure;
  std::u16string CameraFocus;
  std::string filePath;      // not stored: the Config.xml Load read
};
